#pragma once
// GNOME Shell (mutter) draws black behind every full-screen Wayland toplevel,
// translucent or not, and keeps its top bar above any other toplevel that
// covers the output: a native Wayland launcher there cannot show what lies
// behind it. Its X11 windows (XWayland) it composites with their alpha, full
// screen above the bar. So under GNOME the launcher starts on XWayland when
// GNOME's X server answers and the user chose no platform (built with the
// X11 backends only: the platform loader asks).
namespace wayland {
// The compositor at WAYLAND_DISPLAY offers GNOME's own protocol (gtk_shell1):
// a quick registry round trip of its own, before the toolkit connects.
bool compositorIsGnome();
// Before the application object exists, when the toolkit would run on Wayland
// and neither the options nor QT_QPA_PLATFORM chose it: under GNOME, with an
// X server at DISPLAY, sets QT_QPA_PLATFORM to xcb. True when it did (the
// programs the launcher starts must not get it).
bool preferXWaylandUnderGnome();
}  // namespace wayland
