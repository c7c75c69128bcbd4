#pragma once
// Icons named by desktop entries, looked up in the desktop's icon theme
// through Qt's icon themes (which this unit alone touches, under one lock).
#include <QImage>
#include <functional>
#include <optional>
#include <string>

namespace icon_theme_lookup {

// Points Qt's icon themes at the desktop's folders and theme: Qt's platform
// theme's, else the one the X settings manager or GTK's settings name, else a
// standard desktop theme; names missing there are looked for in the themes it
// inherits, hicolor, then another standard theme. Once, or again when the
// environment changed.
void useDesktopIconTheme(bool again = false);
// How the X settings manager's icon theme is read (the platform loader sets
// it where the system has one); none by default.
void setXSettingsThemeReader(std::function<std::optional<std::string>()> reader);

// Qt reads each theme's index and icon cache once and keeps them: an icon a
// package installs later is not found in them. Makes Qt read its themes
// again when their folders changed since the last call (see
// icon_theme::folderStamps) or when entriesChanged (a reload found
// applications new or read anew). True when the folders changed: icons
// drawn before may be drawn differently now.
bool refreshThemes(bool entriesChanged);

// A desktop entry's icon: an image file by absolute path, else a name in the
// desktop's icon theme, else a file in /usr/share/pixmaps. Null when there is
// none. again is set when this thread could not draw the themed icon that
// exists (the main thread can).
QImage themeIcon(const std::string& icon, int edge, bool& again);

}  // namespace icon_theme_lookup
