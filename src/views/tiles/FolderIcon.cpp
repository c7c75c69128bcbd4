/*
 * Draws a folder's icon, a translucent rounded square holding up to nine application icons, and
 * keeps the result as a pixmap. picture() rounds the size to whole pixels, looks in its cache and
 * calls paint() on a miss; paint() asks IconImages for each mini icon at the size miniIconPixels()
 * gives.
 */
#include "views/tiles/FolderIcon.h"

#include <QCache>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "views/icons/IconImages.h"
#include "views/icons/TilePictures.h"
#include "views/Colours.h"

// ---- FolderIcon ----

int FolderIcon::miniIconPixels(double dpr) const {
    // At size 100 and ratio 2 a cell is 25.33 points and its icon 21.79, so 44 pixels.
    return std::max(1, static_cast<int>(std::lround(0.86 * (0.76 * size / 3) * dpr)));
}

QPixmap FolderIcon::picture(double dpr) const {
    // Kept per size and first nine applications, so that its shadow is made once too.
    static QCache<QString, QPixmap> cache(8 * 1024);  // in kB
    static const bool emptied = (tile_pictures::emptyWithApplication([] { cache.clear(); }), true);
    (void)emptied;
    const int px = std::max(1, static_cast<int>(std::lround(size * dpr)));
    // The ratio is in the key too: 100 points at 2 and 200 points at 1 both make 200 pixels, but
    // the half-point border is 1 pixel wide in the first and 0.5 in the second.
    QString key = QString::number(px) + ',' + QString::number(dpr);
    for (std::size_t i = 0; i < folder.apps.size() && i < 9; ++i) key += QChar('\n') + QString::fromStdString(folder.apps[i]);
    if (QPixmap* cached = cache.object(key)) return *cached;
    QPixmap picture(px, px);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaled by the rounded px, not by dpr: 33 points at 1.25 give 41 pixels, which the square
    // then fills exactly.
    p.scale(px / size, px / size);
    paint(p, QPointF(0, 0), dpr);
    p.end();
    // 200 pixels a side cost 156 of the 8192 kB. The cache owns its copy and drops it at once when
    // it costs more than the whole budget, so the local picture is what is returned.
    cache.insert(key, new QPixmap(picture), std::max<qsizetype>(1, qsizetype(px) * px * 4 / 1024));
    return picture;
}

void FolderIcon::paint(QPainter& p, const QPointF& topLeft, double dpr) const {
    const QRectF square(topLeft, QSizeF(size, size));
    p.setRenderHint(QPainter::SmoothPixmapTransform);  // the mini icons' cells are not whole pixels
    p.setPen(QPen(white(0.25), 0.5));
    p.setBrush(white(0.24));
    p.drawRoundedRect(square, 0.23 * size, 0.23 * size);
    const double inner = 0.76 * size;
    const double c = inner / 3;
    const QPointF origin = square.center() - QPointF(inner / 2, inner / 2);
    const double edge = 0.86 * c;
    const int px = miniIconPixels(dpr);
    for (std::size_t i = 0; i < folder.apps.size() && i < 9; ++i) {
        const QPointF cellOrigin = origin + QPointF(static_cast<double>(i % 3) * c, static_cast<double>(i / 3) * c);
        const QRectF r(cellOrigin.x() + (c - edge) / 2, cellOrigin.y() + (c - edge) / 2, edge, edge);
        QPixmap pm = icons.icon(folder.apps[i], px);
        p.drawPixmap(r, pm, pm.rect());
    }
}

