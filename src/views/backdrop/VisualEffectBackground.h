#pragma once
#include <QImage>

#include "views/DropTargets.h"
#include "views/ViewEnvironment.h"
#include "views/backdrop/BackdropMaterial.h"

// The translucent backdrop: a blurred picture of the screen when there is
// one, else a dark translucent fill; the black veil over it. Like a blur of
// what is behind the window, it stays put on the screen while the launcher
// zooms: only its opacity follows.
class VisualEffectBackground : public DropTargetItem {
    Q_OBJECT
public:
    VisualEffectBackground(ViewEnvironment& env, QGraphicsItem* parent);
    // The screen as it is behind the launcher (null: none), for the material
    // (see BackdropMaterial::setScreen); the first paint waits for its blur.
    void setScreen(QImage screenshot);
    // The blurred, darkened small copy of the screen with the veil, which
    // each frame draws scaled up to the whole screen; or null (waits for the blur).
    const QImage& material() { return material_.material(); }
    // Whether it fades in and out with the launcher (yes, the default) or is
    // drawn whole as long as the window is shown, for an opaque window.
    void setFadesWithLauncher(bool fades) { setFlag(ItemIgnoresParentOpacity, !fades); }
    // Whether its next paint covers the whole scene with opaque pixels (an
    // opaque screen picture drawn whole), so nothing need be cleared under it.
    bool coversOpaquely() const;
    QRectF boundingRect() const override { return {QPointF(0, 0), env_.layout.viewport()}; }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override;
    void handleDrop(DropPhase phase, const DropInfo& info) override;

private:
    ViewEnvironment& env_;
    BackdropMaterial material_;
};
