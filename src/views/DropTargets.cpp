#include "views/DropTargets.h"

#include <QGraphicsScene>

#include "store/LauncherStore.h"

namespace {
// No item key is longer than a path can be: longer text is not read at all.
constexpr qsizetype maxPayloadBytes = 64 * 1024;

// The drag's text as it was when the event arrived (the event's data lives
// only as long as the event).
class CapturedText : public PayloadProvider {
public:
    explicit CapturedText(std::optional<std::string> text) : text_(std::move(text)) {}
    void loadString(std::function<void(std::optional<std::string>)> completion) override { completion(text_); }

private:
    std::optional<std::string> text_;
};

bool isPlainTextFormat(const QString& format) {
    return format == QLatin1String("text/plain") || format.startsWith(QLatin1String("text/plain;"));
}
}  // namespace

bool carriesPlainText(const QMimeData* mime) {
    if (!mime) return false;
    const QStringList formats = mime->formats();
    return std::any_of(formats.begin(), formats.end(), isPlainTextFormat);
}

DropTargetItem::DropTargetItem(LauncherStore& store, QGraphicsItem* parent) : LayoutItem(parent), store_(store) {
    setAcceptDrops(true);
}

DropInfo DropTargetItem::infoOf(const QGraphicsSceneDragDropEvent* e, bool withPayload) const {
    DropInfo info{e->pos().x(), e->pos().y(), {}};
    // The payload is read only when the store does not know the drag (one from
    // elsewhere, or one whose start it missed).
    const QMimeData* mime = e->mimeData();
    if (withPayload && mime && !store_.dragging().has_value()) {
        std::optional<std::string> text;
        const QByteArray bytes = mime->data(QStringLiteral("text/plain"));
        if (bytes.size() <= maxPayloadBytes) text = QString::fromUtf8(bytes).toStdString();
        info.textProviders.push_back(std::make_shared<CapturedText>(std::move(text)));
    }
    return info;
}

DropTargetItem* DropTargetItem::targetAfterSlide(const QGraphicsSceneDragDropEvent* e) {
    SlidingDropArea* area = nullptr;
    for (QGraphicsItem* p = parentItem(); p && !area; p = p->parentItem()) area = dynamic_cast<SlidingDropArea*>(p);
    if (!area || !scene()) return nullptr;
    // Qt sends the drop to the item that took the last move, which a slide may
    // have carried away from the pointer since.
    if (!area->settleSlide(this) && contains(mapFromScene(e->scenePos()))) return nullptr;
    for (QGraphicsItem* item : scene()->items(e->scenePos(), Qt::IntersectsItemShape, Qt::DescendingOrder)) {
        if (!item->isVisible() || !item->acceptDrops()) continue;
        auto* target = dynamic_cast<DropTargetItem*>(item);
        return target == this ? nullptr : target;
    }
    return nullptr;
}

void DropTargetItem::handle(DropPhase phase, QGraphicsSceneDragDropEvent* e) {
    // A page turned during the drag may still be sliding in: hovers and the
    // drop go to what lies under the pointer on the page turned to, not to a
    // tile of the page sliding out (which would take the drop into a folder,
    // or leave the tile where it was).
    if (phase != DropPhase::exited) {
        if (DropTargetItem* target = targetAfterSlide(e)) {
            e->setPos(target->mapFromScene(e->scenePos()));
            target->handle(phase, e);
            return;
        }
    }
    if (phase != DropPhase::exited && !carriesPlainText(e->mimeData())) {
        e->ignore();
        return;
    }
    handleDrop(phase, infoOf(e, phase != DropPhase::exited));
    if (phase == DropPhase::exited) return;
    // A move proposal: the pointer shows a move, not a copy.
    e->setDropAction(Qt::MoveAction);
    e->accept();
}

void DropTargetItem::dragEnterEvent(QGraphicsSceneDragDropEvent* e) { handle(DropPhase::entered, e); }
void DropTargetItem::dragMoveEvent(QGraphicsSceneDragDropEvent* e) { handle(DropPhase::updated, e); }
void DropTargetItem::dragLeaveEvent(QGraphicsSceneDragDropEvent* e) { handle(DropPhase::exited, e); }
void DropTargetItem::dropEvent(QGraphicsSceneDragDropEvent* e) { handle(DropPhase::performed, e); }
