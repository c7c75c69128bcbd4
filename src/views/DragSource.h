#pragma once
// Dragging tiles out of the grid. A tile's DragSourceModifier starts the
// store's drag and makes the payload; the DragController, which lives as long
// as the root view, runs the platform's drag loop after the tile's own event
// has returned, so that the tile may move, fade or go away meanwhile.
#include <QMimeData>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <memory>

#include "model/LaunchItem.h"

class IconImages;
class LauncherStore;
class QDrag;
class QGraphicsScene;
class QWidget;

struct DragSourceModifier {
    LaunchItem item;
    TileContext context;
    LauncherStore& store;

    // Applications and folders in the pages, the favourites and an open folder;
    // never gaps, flat views or search results.
    bool canDrag() const;
    // store.beginDrag(key), then the payload: the key as plain text and, for an
    // application, the file URL of its bundle.
    std::unique_ptr<QMimeData> begin() const;
};

class DragController : public QObject {
    Q_OBJECT
public:
    DragController(LauncherStore& store, QObject* parent = nullptr);

    // Starts a drag from a tile: the store's drag at once, the platform's drag
    // loop on the next turn of the event loop. image is the tile's icon (with
    // the group's count on it), hotSpot the pointer's place on it.
    void start(const DragSourceModifier& source, const QPixmap& image, QPoint hotSpot, QWidget* sourceWidget,
               QGraphicsScene* scene);
    bool running() const { return running_; }

    // The platform's drag loop; tests put a scripted one in its place.
    std::function<Qt::DropAction(QDrag&)> exec;
    // Called once the platform's loop is over, however it ended.
    std::function<void()> ended;

private:
    void run();
    LauncherStore& store_;
    std::unique_ptr<QMimeData> payload_;
    QPixmap image_;
    QPoint hotSpot_;
    QPointer<QWidget> source_;
    QPointer<QGraphicsScene> scene_;
    bool running_ = false;
};

// The picture a dragged tile shows under the pointer: its icon, edge points
// across, and for a group the number of tiles on a badge.
QPixmap dragImage(IconImages& icons, const LaunchItem& item, double edge, double devicePixelRatio, std::size_t groupSize);
