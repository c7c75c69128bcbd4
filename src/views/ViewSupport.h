#pragma once
// What every view shares: the store, the current geometry, the changes of
// the store since the last drawing pass, colours, and the one open menu.
#include <QColor>
#include <QGraphicsObject>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QPointer>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <vector>

#include "store/LauncherStore.h"
#include "store/TileCommands.h"
#include "views/Layouter.h"
#include "views/ViewServices.h"

inline QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity)); }
inline QColor black(double opacity) { return QColor::fromRgbF(0, 0, 0, static_cast<float>(opacity)); }
// The outline of selected tiles.
inline QColor selectionColour(double opacity) { return QColor::fromRgbF(0.42f, 0.66f, 1.0f, static_cast<float>(opacity)); }

// The fields the store announced since the last pass, each with the curve
// of the transaction it changed in (the last one wins).
struct StoreChanges {
    std::map<StoreField, std::optional<Animation>> fields;
    bool everything = false;  // first pass, or a new geometry: all is new, nothing animates

    bool has(StoreField f) const { return everything || fields.contains(f); }
    bool any(std::initializer_list<StoreField> fs) const {
        for (StoreField f : fs)
            if (has(f)) return true;
        return false;
    }
    // The curve of the first of these fields that changed inside an animation.
    std::optional<Animation> curve(std::initializer_list<StoreField> fs) const {
        if (everything) return std::nullopt;
        for (StoreField f : fs)
            if (auto it = fields.find(f); it != fields.end() && it->second) return it->second;
        return std::nullopt;
    }
};

class DragController;

// Where the keyboard is: the search field (the default), the star, the sort
// button, the grid with one tile under the focus ring, or the open folder's name.
enum class KeyTarget { search, star, sort, grid, folderName };
struct KeyFocus {
    KeyTarget target = KeyTarget::search;
    std::string tileKey;  // the tile under the ring while target is grid
    bool ringsTile(const std::string& key) const { return target == KeyTarget::grid && tileKey == key; }
};

struct ViewEnvironment {
    ViewEnvironment(LauncherStore& s, ViewServices services)
        : store(s), animator(services.animator), icons(services.icons), workers(services.workers),
          layout(s.metrics(), QSizeF(1280, 800)) {}
    LauncherStore& store;
    Animator& animator;
    IconImages& icons;
    Workers& workers;
    Layouter layout;
    // Runs the drags that tiles start; lives as long as the root view.
    DragController* drags = nullptr;
    // The menu open now, if any: opening another closes it.
    QPointer<QMenu> openMenu;
    // Called as any menu of the launcher closes (the keyboard goes back to the search field).
    std::function<void()> menuClosed;
    // The application's own commands (those of the tray's menu) as a menu, for
    // the keyboard; none where the application gives none.
    std::function<QMenu*()> commandsMenu;
    KeyFocus keyFocus;

    // Builds a menu of tile commands and opens it at the pointer.
    void popUp(const std::vector<TileMenuEntry>& entries, const QPoint& screenPos, bool onFirstItem = false);
    // Opens menu with active highlighted (none: nothing, as for the pointer), so
    // that the keyboard and a screen reader start on an item.
    void popUp(QMenu* menu, const QPoint& screenPos, QAction* active = nullptr);
    // Opened by the keyboard: on its first item.
    void popUpOnFirstItem(QMenu* menu, const QPoint& screenPos);
};

// A capsule of white at fill opacity with a hairline edge (the top strip's buttons and field).
void capsule(QPainter* p, const QRectF& r, double fill);
// The keyboard's focus ring around a rectangle (rounded by radius).
void focusRing(QPainter* p, const QRectF& r, double radius);
// The point on screen under a point of an item, for menus.
QPoint screenPoint(const QGraphicsItem* item, QPointF local);

// Qt's modifiers as the tile commands expect them (Command is Control on
// Linux and Qt's Control on the Mac).
unsigned modifierBits(Qt::KeyboardModifiers modifiers);

// Whether a release ends the click that item's press began: the pointer is
// still over it, and no other item that takes clicks lies above it there.
bool releasedOnItself(const QGraphicsItem* item, const QGraphicsSceneMouseEvent* event);

// A graphics object whose geometry follows the layouter: relayout() tells
// the scene that its rectangle may have changed.
class LayoutItem : public QGraphicsObject {
public:
    using QGraphicsObject::QGraphicsObject;
    void relayout() {
        prepareGeometryChange();
        update();
    }
};
