/*
 * Answers for the open folder from its overlay, using the panel's rectangle instead of the whole
 * item's.
 */
#include "views/accessibility/FolderAccessible.h"

#include "views/FolderOverlay.h"

namespace a11y {

FolderAccessible::FolderAccessible(FolderOverlay* o) : ItemAccessible(o, QAccessible::Dialog) {}

FolderOverlay* FolderAccessible::overlay() const { return static_cast<FolderOverlay*>(item()); }

// The order sets the child indices: 0 is the name field, 1 the items list.
std::vector<QObject*> FolderAccessible::children() const { return {overlay()->nameField(), overlay()->itemsList()}; }

QRectF FolderAccessible::bounds() const { return overlay()->panelRect(); }

QString FolderAccessible::name() const { return QString::fromStdString(overlay()->folder().name); }

}  // namespace a11y
