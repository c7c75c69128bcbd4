/*
 * Paints the backdrop behind the launcher and handles clicks and drops that reach it. setScreen
 * hands the picture to the material, which blurs it on a worker; paint then collects the small
 * copy and stretches it over the viewport, or uses a flat translucent fill when there is none.
 */
#include "views/backdrop/VisualEffectBackground.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <utility>

#include "views/ItemEvents.h"

namespace {
// The fill without a screen picture, with the veil over it, as one colour.
QColor fillUnderVeil() {
    // Black at 0.22 over the fill at 0.80 leaves the fill a share of 0.80 * 0.78 = 0.624, for a
    // total alpha of 0.844. Dividing by that alpha gives the unpremultiplied colour, so 0.11
    // becomes about 0.081.
    const double a = 0.80, under = a * (1 - backdrop::veilOpacity), alpha = backdrop::veilOpacity + under;
    return QColor::fromRgbF(static_cast<float>(0.11 * under / alpha), static_cast<float>(0.11 * under / alpha),
                            static_cast<float>(0.13 * under / alpha), static_cast<float>(alpha));
}
}  // namespace

VisualEffectBackground::VisualEffectBackground(ViewEnvironment& env, QGraphicsItem* parent)
    : DropTargetItem(env.store, parent), env_(env), material_(env.workers) {
    setAcceptedMouseButtons(Qt::LeftButton);
}

void VisualEffectBackground::setScreen(QImage screenshot) {
    material_.setScreen(std::move(screenshot));
    update();
}

bool VisualEffectBackground::coversOpaquely() const {
    if (!isVisible() || !(flags() & ItemIgnoresParentOpacity || effectiveOpacity() >= 1.0)) return false;
    // Answers without waiting for a blur under way; with no picture it is false, as the fill is
    // translucent.
    return material_.opaque();
}

void VisualEffectBackground::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    // Drawn unscaled over the whole scene, whatever the zoom of the launcher.
    const QRectF whole(QPointF(0, 0), env_.layout.viewport());
    bool invertible = false;
    const QTransform toScene = sceneTransform().inverted(&invertible);
    p->save();
    // Putting the inverse scene transform first cancels the item's own zoom and leaves the view's
    // transform.
    if (invertible) p->setWorldTransform(toScene * p->worldTransform());
    if (const QImage& image = material_.material(); !image.isNull()) {
        // The small copy scaled up: smoothly, as the blur's own enlargement would.
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        p->drawImage(whole, image);
    } else {
        p->fillRect(whole, fillUnderVeil());
    }
    p->restore();
}

// Accepting the press makes this item the mouse grabber, without which the release would not
// arrive here.
void VisualEffectBackground::mousePressEvent(QGraphicsSceneMouseEvent* e) { e->accept(); }
void VisualEffectBackground::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    if (releasedOnItself(this, e)) env_.store.clearSelectionOrDismiss();
}

void VisualEffectBackground::handleDrop(DropPhase phase, const DropInfo& info) {
    deliverDrop(EndDragDelegate{env_.store}, phase, info);
}
