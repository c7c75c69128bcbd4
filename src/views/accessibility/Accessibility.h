#pragma once
// The launcher as assistive technology sees it: accessible interfaces for the
// window and the scene's items (Qt makes none for graphics items), with the
// platform's roles, the interface's own texts as names, and bounds on screen.
// The interfaces live in this folder, one a file; the views reach them only
// through the functions below.
#include <functional>
#include <string_view>

class QObject;
class QString;
class TileBase;

namespace a11y {
// Installs the interfaces' factory; once per process, before the window is shown.
void install();
// Marks a line edit embedded in the scene: it is reported inside the window (or
// the open folder), named by japaneseName, else by its placeholder.
void markField(QObject* edit, std::string_view japaneseName = {});
// Tells assistive technology that the keyboard's focus is now on object (a tile,
// the star, the sort button). Nothing while no assistive technology listens.
void focusMoved(QObject* object);
// Hands every focus move to observer as well (empty: none), even while no
// assistive technology listens: for tests.
void observeFocus(std::function<void(QObject*)> observer);
// What object shows inside it changed (pages turned, results re-ranked, a folder).
void childrenChanged(QObject* object);
// Says text without moving the focus (a polite announcement): a notification
// inside the window that shows context is shown with it. Nothing while no
// assistive technology listens.
void announce(QObject* context, const QString& text);
// Hands every announcement to observer as well (empty: none), even while no
// assistive technology listens: for tests.
void observeAnnouncements(std::function<void(const QString&)> observer);
// Whether anything listens to announcements: assistive technology or an observer.
bool listening();
// The press of a tile: launches its application or opens its folder.
void press(TileBase* tile);
}  // namespace a11y
