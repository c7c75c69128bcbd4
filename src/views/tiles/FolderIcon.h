#pragma once
#include <QPainter>
#include <QPixmap>

#include "model/LaunchItem.h"

// The icon of a folder: a translucent rounded square with the first nine
// application icons in a 3 × 3 grid.
class IconImages;

struct FolderIcon {
    IconImages& icons;  // the application icons inside
    AppFolder folder;
    double size;
    void paint(QPainter& p, const QPointF& topLeft, double devicePixelRatio) const;
    // The icon drawn once into a pixmap of size x devicePixelRatio pixels a side, cached.
    QPixmap picture(double devicePixelRatio) const;
    int miniIconPixels(double devicePixelRatio) const;
};
