#pragma once
// A line edit embedded in the scene (the search field, the folder's name): it
// has a window of its own, so it is reported inside the item that shows it.
#include <QAccessibleWidget>
#include <QLineEdit>

class QGraphicsProxyWidget;

namespace a11y {

class FieldAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit FieldAccessible(QLineEdit* e) : QAccessibleWidget(e, QAccessible::EditableText) {}
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
    QGraphicsProxyWidget* proxy() const { return edit()->graphicsProxyWidget(); }

    QAccessibleInterface* parent() const override;
    QRect rect() const override;
    QString text(QAccessible::Text t) const override;
    // As Qt's own line edit reports it: editable (or read-only), its text selectable.
    QAccessible::State state() const override;
    void setText(QAccessible::Text t, const QString& s) override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    void selection(int i, int* start, int* end) const override;
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { edit()->setSelection(start, end - start); }
    void removeSelection(int) override { edit()->deselect(); }
    void setSelection(int, int start, int end) override { edit()->setSelection(start, end - start); }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int start, int end) const override { return edit()->text().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(edit()->text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override;
    // Edits go through the field as typing does, so the query follows them.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override;
};

}  // namespace a11y
