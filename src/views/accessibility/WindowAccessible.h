#pragma once
// The launcher's window: its children are the parts it holds now, in reading order.
#include <QAccessibleWidget>

class LauncherRootView;
class QGraphicsView;

namespace a11y {

class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QGraphicsView* view);
    LauncherRootView* root() const;
    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int i) const override;
    int indexOfChild(const QAccessibleInterface* c) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
};

}  // namespace a11y
