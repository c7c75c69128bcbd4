#pragma once
// The pictures tiles draw, made once and kept within budgets: icons over
// their soft shadows, and labels.
#include <QCache>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <algorithm>
#include <optional>

#include "model/LaunchItem.h"
#include "store/GridMetrics.h"

class IconImages;

namespace tile_pictures {

constexpr double blockRadius = 18;  // of a tile's rounded block
constexpr int labelMargin = 2;      // room for the shadow around the label's rectangle

inline double pixelRatio(QPainter* p) { return p->device() ? p->device()->devicePixelRatioF() : 1.0; }

// An icon over its soft shadow (black at 0.25, the icon's alpha blurred by
// `radius` pixels, 2 points down) in one pixmap, so that a frame draws one
// picture per icon. `pad` pixels of shadow surround the icon; the shadow's
// offset adds rows below. Cached per icon pixmap.
struct ShadowedIcon {
    QPixmap pixmap;
    int pad = 0;
    int iconEdge = 0;  // the icon's own pixels
};

// Picture caches are bounded in kB. The budget is what the tiles of three
// pages need (the one in view and its neighbours, made ahead), with an eighth
// to spare; it grows with the pictures on large or dense screens. Pages
// further away are made again when they come near.
inline qsizetype threePagesKB(qsizetype kb, int tilesPerPage) { return kb * tilesPerPage * 3 * 9 / 8; }
// The labels' budget counts pictures, as their sizes differ (a genre line
// is wider than most titles): three pages and an eighth of them.
inline qsizetype threePagesOfLabels(int tilesPerPage) { return qsizetype(tilesPerPage) * 3 * 9 / 8; }
constexpr qsizetype startingBudgetKB = 1024;

// Runs empty as the application object goes: the picture caches are emptied
// then, since no pixmap may outlive it.
void emptyWithApplication(void (*empty)());

template <typename Key, typename Value>
void insertWithinBudget(QCache<Key, Value>& cache, const Key& key, Value* value, qsizetype bytes, int tilesPerPage) {
    const qsizetype kb = std::max<qsizetype>(1, bytes / 1024);
    const qsizetype threePages = threePagesKB(kb, tilesPerPage);
    if (cache.maxCost() < threePages) cache.setMaxCost(threePages);
    cache.insert(key, value, kb);
}

// The picture of an application's icon or of a folder, edgePoints across,
// over its shadow, at this pixel ratio; nothing for a gap. Ahead: an
// application's picture is only started on a worker thread (pending, when
// given, tells whether it is still under way). Otherwise pending, when given,
// is set instead of waiting for a worker (nothing is returned then).
std::optional<ShadowedIcon> shadowedIcon(IconImages& icons, const LaunchItem& item, double edgePoints, double dpr, int tilesPerPage,
                                         bool ahead = false, bool* pending = nullptr);
// Text with the label's soft shadow: black at the given opacity, 1 point down.
void drawShadowedText(QPainter* p, const QRectF& rect, const QString& text, int flags, const QColor& colour,
                      double shadowOpacity);
// Smoothing only for a picture drawn off its own size.
void smoothOnlyWhenScaled(QPainter* p, double pictureScale = 1);
int tilesPerPage(const GridMetrics& m);
// The labels' pictures, shared by every tile; each costs 1 (see threePagesOfLabels).
QCache<QString, QPixmap>& labelPictures();

}  // namespace tile_pictures
