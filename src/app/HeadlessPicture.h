#pragma once
// Renders the launcher, as it would appear on a screen of a given size with
// the current arrangement, into a PNG file, without a window.
#include <QSize>
#include <QString>

class LauncherStore;

// Prepares the store for a screen of that size, draws the shown launcher and
// writes the picture. Returns an error text, empty on success.
QString renderLauncherPicture(LauncherStore& store, QSize screen, const QString& file);
// "1280x800" → the size; an invalid size for anything else.
QSize parseScreenSize(const QString& text);
