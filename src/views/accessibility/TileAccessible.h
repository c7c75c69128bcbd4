#pragma once
// A tile (an application, a folder, a blank) as a list item of its page, the
// search results or the open folder.
#include "views/accessibility/ItemAccessible.h"

class TileBase;

namespace a11y {

class TileAccessible : public ItemAccessible {
public:
    explicit TileAccessible(TileBase* tile);
    TileBase* tile() const;

protected:
    QObject* parentObject() const override;
    QRectF bounds() const override;
    QString name() const override;
    QString description() const override;
    void addStates(QAccessible::State& s) const override;
    QStringList actions() const override;
    void act(const QString& action) override;
};

}  // namespace a11y
