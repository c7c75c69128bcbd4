/*
 * Grabs one screen into an image that carries the screen's pixel ratio; a null image reports
 * failure.
 */
#include "platform/qt/QtScreenGrab.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>

QImage QtScreenGrab::grab(QScreen* screen) {
    if (!screen || !screenReadable_) return {};
    const QPixmap shot = screen->grabWindow(0);
    if (shot.isNull()) return {};
    QImage image = shot.toImage();
    image.setDevicePixelRatio(screen->devicePixelRatio());
    return image;
}
