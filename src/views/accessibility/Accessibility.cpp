/*
 * Connects the scene to Qt's accessibility layer in both directions. Qt pulls: once install() has
 * run, it calls factory() with an object and gets the matching interface, or null where none fits.
 * The views push: focusMoved(), childrenChanged() and announce() turn a change into QAccessible
 * events, sent only while accessibility is active. Two process-wide observers sit beside this path
 * and receive focus moves and announcements whether or not it is active.
 */
#include "views/accessibility/Accessibility.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QGraphicsView>
#include <QLineEdit>
#include <vector>

#include "store/TileCommands.h"
#include "views/LauncherRootView.h"
#include "views/PageNotices.h"
#include "views/accessibility/AccessibleScene.h"
#include "views/accessibility/Announcement.h"
#include "views/accessibility/ApplicationAccessible.h"
#include "views/accessibility/DotsAccessible.h"
#include "views/accessibility/FieldAccessible.h"
#include "views/accessibility/FolderAccessible.h"
#include "views/accessibility/FolderItemsAccessible.h"
#include "views/accessibility/NoticeAccessible.h"
#include "views/accessibility/PageAccessible.h"
#include "views/accessibility/ResultsAccessible.h"
#include "views/accessibility/SortAccessible.h"
#include "views/accessibility/StarAccessible.h"
#include "views/accessibility/TileAccessible.h"
#include "views/accessibility/WindowAccessible.h"

namespace a11y {
namespace {

// Widgets give their top-level window directly, graphics items through the view that shows them.
// Null for anything else or an item without a view, and announce() then raises no event.
QWidget* windowOf(QObject* context) {
    if (auto* widget = qobject_cast<QWidget*>(context)) return widget->window();
    if (auto* item = qobject_cast<QGraphicsObject*>(context))
        if (QGraphicsView* view = viewOf(item)) return view->window();
    return nullptr;
}

// Qt asks here for every object's interface; the scene's items have none of their own.
QAccessibleInterface* factory(const QString&, QObject* object) {
    if (object && object == QCoreApplication::instance()) return new ApplicationAccessible;
    if (auto* tile = qobject_cast<TileBase*>(object)) return new TileAccessible(tile);
    if (auto* page = qobject_cast<PageGrid*>(object)) return new PageAccessible(page);
    if (auto* results = qobject_cast<SearchResultsView*>(object)) return new ResultsAccessible(results);
    if (auto* overlay = qobject_cast<FolderOverlay*>(object)) return new FolderAccessible(overlay);
    // Returns only on a match: the star and the sort button are QGraphicsObjects too and must fall
    // through to the tests below.
    if (auto* list = qobject_cast<QGraphicsObject*>(object))
        if (auto* overlay = FolderOverlay::ofItemsList(list)) return new FolderItemsAccessible(list, overlay);
    if (auto* star = qobject_cast<FavoritesToggle*>(object)) return new StarAccessible(star);
    if (auto* sort = qobject_cast<SortMenu*>(object)) return new SortAccessible(sort);
    if (auto* dots = qobject_cast<PageDots*>(object)) return new DotsAccessible(dots);
    if (dynamic_cast<BottomHint*>(object) || dynamic_cast<FavoritesEmptyState*>(object))
        return new NoticeAccessible(static_cast<QGraphicsObject*>(object));
    // Tests that the property exists, not that it has text: markField() without a name stores an
    // empty string, which is still valid. Unmarked line edits get null here.
    if (auto* edit = qobject_cast<QLineEdit*>(object); edit && edit->property(fieldNameProperty).isValid())
        return new FieldAccessible(edit);
    // Matched by class name as a string, so renaming the class breaks this without a compile
    // error.
    if (object && object->inherits("LauncherWindow")) return new WindowAccessible(static_cast<QGraphicsView*>(object));
    return nullptr;
}

// Returned by reference, so observeFocus() can replace the stored function; an empty one switches
// observing off.
std::function<void(QObject*)>& focusObserver() {
    static std::function<void(QObject*)> observer;
    return observer;
}

std::function<void(const QString&)>& announcementObserver() {
    static std::function<void(const QString&)> observer;
    return observer;
}

}  // namespace

void markField(QObject* edit, std::string_view japaneseName) {
    // An empty QString rather than an invalid QVariant, which would remove the property and hide
    // the field from factory().
    edit->setProperty(fieldNameProperty, japaneseName.empty() ? QString() : localizedQ(japaneseName));
}

void install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(factory);
}

void observeFocus(std::function<void(QObject*)> observer) { focusObserver() = std::move(observer); }

void focusMoved(QObject* object) {
    // Before the activity check, so that the observer hears moves even when no events are sent.
    if (object && focusObserver()) focusObserver()(object);
    if (!object || !QAccessible::isActive()) return;
    QAccessibleEvent focus(object, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
    QAccessibleEvent selection(object, QAccessible::Selection);
    QAccessible::updateAccessibility(&selection);
}

void childrenChanged(QObject* object) {
    if (!object || !QAccessible::isActive()) return;
    QAccessibleEvent reorder(object, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
}

void observeAnnouncements(std::function<void(const QString&)> observer) { announcementObserver() = std::move(observer); }

bool listening() { return QAccessible::isActive() || announcementObserver(); }

void announce(QObject* context, const QString& text) {
    if (text.isEmpty()) return;
    if (announcementObserver()) announcementObserver()(text);
    if (!QAccessible::isActive()) return;
    QWidget* window = windowOf(context);
    if (!window) return;
    // Each its own, kept a while: a reader asks for the text after the event,
    // when the next announcement may already have been made.
    static std::vector<QAccessible::Id> recent;
    // Registering hands the interface to Qt's cache, which keeps it until it is deleted by id.
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(new Announcement(window, text));
    recent.push_back(id);
    // The fifth announcement makes five ids, so the oldest interface is deleted and four stay
    // readable.
    if (recent.size() > 4) {
        QAccessible::deleteAccessibleInterface(recent.front());
        recent.erase(recent.begin());
    }
    QAccessibleEvent shown(QAccessible::accessibleInterface(id), QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

void press(TileBase* tile) {
    // Null and gaps are ignored; other tiles take the clickTile() path.
    if (!tile || tile->item().isGap()) return;
    clickTile(tile->environment().store, tile->item(), tile->context(), 0);
}

}  // namespace a11y
