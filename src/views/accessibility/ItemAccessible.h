#pragma once
// The base of every scene item's interface: Qt makes none for graphics items.
#include <QAccessibleActionInterface>
#include <QAccessibleObject>
#include <QGraphicsObject>
#include <vector>

#include "views/accessibility/Leaf.h"

class LauncherRootView;
class LauncherStore;

namespace a11y {

// A scene item: its role, names, bounds and children, and what it can be told
// to do. Subclasses say what differs; the tree's walking is done here.
class ItemAccessible : public QAccessibleObject, public QAccessibleActionInterface {
public:
    ItemAccessible(QGraphicsObject* item, QAccessible::Role role) : QAccessibleObject(item), role_(role) {}
    QGraphicsObject* item() const { return static_cast<QGraphicsObject*>(object()); }
    LauncherRootView* root() const;
    LauncherStore& store() const;

    bool isValid() const override;
    QWindow* window() const override;
    QAccessible::Role role() const override { return role_; }
    QAccessibleInterface* parent() const override;
    int childCount() const override { return static_cast<int>(children().size()) + leafCount(); }
    QAccessibleInterface* child(int i) const override;
    int indexOfChild(const QAccessibleInterface* c) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QRect rect() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;
    QStringList actionNames() const override { return actions(); }
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    virtual QObject* parentObject() const;
    virtual std::vector<QObject*> children() const { return {}; }
    virtual int leafCount() const { return 0; }
    virtual Leaf* leaf(int) const { return nullptr; }
    virtual QRectF bounds() const { return item()->boundingRect(); }
    virtual QString name() const { return {}; }
    virtual QString description() const { return {}; }
    virtual QString value() const { return {}; }
    virtual void addStates(QAccessible::State&) const {}
    virtual QStringList actions() const { return {}; }
    virtual void act(const QString&) {}
    mutable Leaves leaves_;

private:
    QAccessible::Role role_;
};

}  // namespace a11y
