#pragma once
// Renders the launcher, as it would appear on a screen of a given size with
// the current arrangement, into a PNG file, without a window.
#include <QSize>
#include <QString>

#include "views/ViewServices.h"

class LauncherStore;
class QPainter;

// Prepares the store for a screen of that size, draws the shown launcher and
// writes the picture. Returns an error text, empty on success.
// Lays the launcher out for a screen of that size, shown and settled, and paints it.
void paintLauncher(LauncherStore& store, ViewServices services, QSize screen, QPainter& painter);
QString renderLauncherPicture(LauncherStore& store, ViewServices services, QSize screen, const QString& file);
// The picture run (--render-png): loads the arrangement, lists the
// applications and writes the picture of a screen of sizeText (1440x900 when
// none) to file. The exit status; a failure is told on standard error.
int writeLauncherPictureFile(LauncherStore& store, ViewServices services, const char* file, const char* sizeText);
// "1280x800" → the size; an invalid size for anything else.
QSize parseScreenSize(const QString& text);
