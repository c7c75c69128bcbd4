/*
 * Holds what tiles share: the drop layer behind them, their fades and the animation of drawn
 * quantities. The item's opacity is the product of a drag factor and a fade factor, so both can
 * animate at once. targets_ records where each quantity is heading, so repeated passes start an
 * animation only when its target changes.
 */
#include "views/tiles/TileBase.h"

// ---- DropTargetLayer ----

DropTargetLayer::DropTargetLayer(TileBase* tile) : DropTargetItem(tile->environment().store, tile), tile_(tile) {
    setFlag(ItemStacksBehindParent);
    setAcceptedMouseButtons(Qt::NoButton);
    sync();
}

QRectF DropTargetLayer::boundingRect() const { return tile_->environment().layout.cellRect(); }

void DropTargetLayer::sync() {
    const auto kind = tile_->context().kind;
    setAcceptDrops(!tile_->isLeaving() && kind != TileContext::Kind::flat && kind != TileContext::Kind::search);
}

void DropTargetLayer::handleDrop(DropPhase phase, const DropInfo& info) {
    deliverDrop(TileDropDelegate{tile_->item(), tile_->context(), tile_->environment().store}, phase, info);
}

// ---- TileBase ----

TileBase::TileBase(ViewEnvironment& env, const LaunchItem& item, const TileContext& context)
    : env_(env), state_{item, context, false}, key_(item.id()) {
    setAcceptedMouseButtons(Qt::LeftButton);
    // Made last, because its constructor already reads this tile's environment, context and
    // leaving_.
    dropLayer_ = new DropTargetLayer(this);
}

void TileBase::fadeIn(const std::optional<Animation>& curve) {
    fadeOpacity_ = 0;
    applyOpacity();
    env_.animator.animate(this, Channel::appear, curve, [this](double t) {
        fadeOpacity_ = std::clamp(t, 0.0, 1.0);
        applyOpacity();
    });
}

// leaving_ must be set before the drop layer is synced, which then refuses drops. The fade starts
// from the present opacity, so a tile caught at 0.6 while fading in does not jump to 1 first.
void TileBase::leave(const std::optional<Animation>& curve) {
    leaving_ = true;
    setEnabled(false);
    setAcceptedMouseButtons(Qt::NoButton);
    dropLayer_->sync();
    const double from = fadeOpacity_;
    env_.animator.animate(this, Channel::appear, curve, [this, from](double t) {
        fadeOpacity_ = lerp(from, 0, std::clamp(t, 0.0, 1.0));
        applyOpacity();
        // Deferred, since this runs inside the tile's own animation step.
        if (t >= 1) deleteLater();
    });
}

QRectF TileBase::boundingRect() const {
    const GridMetrics& m = env_.layout.metrics();
    // The badge may overhang the block; the cell is large enough for it.
    return {-8, -8, m.cellWidth + 16, m.cellHeight + 16};
}

void TileBase::refreshDragOpacity(const StoreChanges& changes) {
    const auto& group = env_.store.dragGroup();
    const double target = std::find(group.begin(), group.end(), key_) != group.end() ? 0.2 : 1.0;
    // On the first pass the current value is entered as the target, so a tile that is not dragged
    // starts no animation.
    const auto known = targets_.try_emplace(Channel::opacity, dragOpacity_).first;
    if (known->second == target) return;
    known->second = target;
    const double from = dragOpacity_;
    env_.animator.animate(this, Channel::opacity, changes.curve({StoreField::dragGroup}), [this, from, target](double t) {
        dragOpacity_ = lerp(from, target, t);
        applyOpacity();
    });
}

// The callback keeps a reference to value across frames, so value must be a member of this tile,
// not a local. Each new target starts from the value drawn now: turned back at 0.4, it runs from
// 0.4 to 0.
void TileBase::animateTo(double& value, double target, Channel channel, const StoreChanges& changes,
                         StoreField field) {
    // A pass that leaves the target as it is must not touch an animation on its way there.
    const auto known = targets_.try_emplace(channel, value).first;
    if (known->second == target) return;
    known->second = target;
    const double from = value;
    env_.animator.animate(this, channel, changes.curve({field}), [this, &value, from, target](double t) {
        value = lerp(from, target, t);
        update();
    });
}

