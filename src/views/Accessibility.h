#pragma once
// The launcher as assistive technology sees it: accessible interfaces for the
// window and the scene's items (Qt makes none for graphics items), with the
// platform's roles, the interface's own texts as names, and bounds on screen.
#include <string_view>

class QObject;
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
// What object shows inside it changed (pages turned, results re-ranked, a folder).
void childrenChanged(QObject* object);
// The press of a tile: launches its application or opens its folder.
void press(TileBase* tile);
}  // namespace a11y
