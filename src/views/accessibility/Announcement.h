/*
 * Holds a window and a fixed text, and presents them as a childless node of the accessibility tree
 * whose one text is its name. The parent interface and native window are looked up from the widget
 * at each call; the rest of the answers, apart from validity, are constant.
 */
#pragma once
// An announcement: a notification, without an object of its own, shown with
// its text; screen readers speak a notification that appears.
#include <QAccessible>
#include <QPointer>
#include <QWidget>

#include "views/accessibility/AccessibleScene.h"

namespace a11y {

class Announcement : public QAccessibleInterface {
public:
    Announcement(QWidget* window, QString text) : window_(window), text_(std::move(text)) {}
    // The QPointer clears itself when the widget is destroyed; from then on this is invalid, and
    // window() and parent() return null.
    bool isValid() const override { return window_; }
    QObject* object() const override { return nullptr; }
    // windowHandle() is null until the widget has a native window, so null is possible even while
    // this is valid.
    QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return interfaceOf(window_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? text_ : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

private:
    QPointer<QWidget> window_;
    QString text_;
};

}  // namespace a11y
