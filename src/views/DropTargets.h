#pragma once
// Graphics items that take drops of plain text and hand Qt's drag events to
// one of the store's drop handlers, with the location in the item's own
// coordinates. Every drop target of the launcher is one of these.
#include <QGraphicsSceneDragDropEvent>
#include <QMimeData>

#include "store/DropDelegates.h"
#include "views/LayoutItem.h"

// Only a drag that carries plain text (an item key) is accepted.
bool carriesPlainText(const QMimeData* mime);

enum class DropPhase { entered, updated, exited, performed };

// Calls the drop handler's callback for one phase of a drag.
template <class Delegate>
void deliverDrop(Delegate&& delegate, DropPhase phase, const DropInfo& info) {
    switch (phase) {
    case DropPhase::entered: delegate.dropEntered(info); break;
    case DropPhase::updated: delegate.dropUpdated(info); break;
    case DropPhase::exited: delegate.dropExited(info); break;
    case DropPhase::performed:
        if (delegate.validateDrop(info)) delegate.performDrop(info);
        break;
    }
}

// An item whose children slide (the strip of pages): a drag event that
// arrives while they slide is meant for what will be under the pointer when
// they stop, the page the store turned to. settleSlide(item) ends the slide
// at once when item is one of the sliding ones; whether it moved anything.
class SlidingDropArea {
public:
    virtual ~SlidingDropArea() = default;
    virtual bool settleSlide(const QGraphicsItem* item) = 0;
};

class DropTargetItem : public LayoutItem {
public:
    DropTargetItem(LauncherStore& store, QGraphicsItem* parent);

protected:
    // Builds this target's drop handler and calls it for the phase.
    virtual void handleDrop(DropPhase phase, const DropInfo& info) = 0;

    void dragEnterEvent(QGraphicsSceneDragDropEvent* e) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* e) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent* e) override;
    void dropEvent(QGraphicsSceneDragDropEvent* e) override;

private:
    DropInfo infoOf(const QGraphicsSceneDragDropEvent* e, bool withPayload) const;
    // The target under the pointer once a slide this item is part of has
    // stopped, when it is another one; else null.
    DropTargetItem* targetAfterSlide(const QGraphicsSceneDragDropEvent* e);
    void handle(DropPhase phase, QGraphicsSceneDragDropEvent* e);
    LauncherStore& store_;
};
