// The pictures of tiles: icons over their shadows, labels, within budgets.
#include "views/icons/TilePictures.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "views/tiles/FolderIcon.h"
#include "views/icons/IconImages.h"
#include "views/Colours.h"

namespace tile_pictures {

namespace {
std::vector<void (*)()>& emptiers() {
    static std::vector<void (*)()> all;
    return all;
}
}  // namespace

void emptyWithApplication(void (*empty)()) {
    if (emptiers().empty())
        qAddPostRoutine([] {
            for (auto* e : emptiers()) e();
        });
    emptiers().push_back(empty);
}

namespace {
// Any thread: the application icons are shaded on worker threads.
QImage shadowPicture(const QImage& icon, int radius, int drop) {
    const int pad = radius * 2;
    QImage alpha(icon.width() + 2 * pad, icon.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    alpha.fill(Qt::transparent);
    {
        QPainter ap(&alpha);
        ap.drawImage(pad, pad, icon);
        ap.setCompositionMode(QPainter::CompositionMode_SourceIn);
        ap.fillRect(alpha.rect(), Qt::black);
    }
    // Two box passes in each direction approximate a Gaussian of the radius.
    const int w = alpha.width(), h = alpha.height(), r = std::max(1, radius / 2);
    std::vector<int> a(static_cast<std::size_t>(w * h)), tmp(a.size());
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(alpha.constScanLine(y));
        for (int x = 0; x < w; ++x) a[static_cast<std::size_t>(y * w + x)] = qAlpha(line[x]);
    }
    auto pass = [&](std::vector<int>& src, std::vector<int>& dst, bool horizontal) {
        const int n = horizontal ? w : h, lines = horizontal ? h : w;
        for (int l = 0; l < lines; ++l) {
            auto at = [&](int i) -> int& {
                return horizontal ? src[static_cast<std::size_t>(l * w + i)] : src[static_cast<std::size_t>(i * w + l)];
            };
            int sum = 0;
            for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? at(i) : 0;
            for (int i = 0; i < n; ++i) {
                const std::size_t o = horizontal ? static_cast<std::size_t>(l * w + i) : static_cast<std::size_t>(i * w + l);
                dst[o] = sum / (2 * r + 1);
                const int add = i + r + 1, drop = i - r;
                if (add < n) sum += at(add);
                if (drop >= 0) sum -= at(drop);
            }
        }
    };
    for (int k = 0; k < 2; ++k) {
        pass(a, tmp, true);
        pass(tmp, a, false);
    }
    QImage out(w, h + drop, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y + drop));
        for (int x = 0; x < w; ++x) line[x] = qRgba(0, 0, 0, (a[static_cast<std::size_t>(y * w + x)] + 2) / 4);
    }
    {
        QPainter op(&out);
        op.drawImage(pad, pad, icon);
    }
    return out;
}

// A folder's picture over its shadow. Within a budget, the least recently
// drawn going first. The same pixmap may be shaded for two pixel ratios (a
// window moved between screens).
ShadowedIcon withShadow(const QPixmap& icon, int radius, int drop, int tilesPerPage) {
    static QCache<std::pair<qint64, int>, ShadowedIcon> cache(startingBudgetKB);
    static const bool emptied = (emptyWithApplication([] { cache.clear(); }), true);
    (void)emptied;
    const std::pair<qint64, int> key(icon.cacheKey(), radius * 1000 + drop);
    if (ShadowedIcon* cached = cache.object(key)) return *cached;
    ShadowedIcon result{QPixmap::fromImage(shadowPicture(icon.toImage(), radius, drop)), radius * 2, icon.width()};
    const QSize size = result.pixmap.size();
    insertWithinBudget(cache, key, new ShadowedIcon(result), qsizetype(size.width()) * size.height() * 4, tilesPerPage);
    return result;
}

IconImages::Dressing iconShadow(int radius, int drop) {
    return {radius * 1000 + drop, [radius, drop](const QImage& icon) { return shadowPicture(icon, radius, drop); }};
}

// The picture of an application's icon or of a folder, edgePoints across,
// over its shadow (black at 0.25, blur 4, 2 points down), at this pixel
// ratio. Nothing for a gap. Ahead: an application's picture is only started
// on a worker thread (nothing is returned; pending, when given, tells whether
// it is still under way); a folder's is made. Otherwise pending, when given,
// is set instead of waiting for a worker where IconImages::iconIfReady allows
// it (nothing is returned then).
}  // namespace

std::optional<ShadowedIcon> shadowedIcon(IconImages& icons, const LaunchItem& item, double edgePoints, double dpr, int tilesPerPage,
                                         bool ahead, bool* pending) {
    const int radius = static_cast<int>(std::lround(4 * dpr)), drop = static_cast<int>(std::lround(2 * dpr));
    if (item.isApp()) {
        // Only the shadowed picture is kept, with the application icons' own
        // checks that its file is unchanged; a budget of three pages of them.
        const int px = static_cast<int>(std::lround(edgePoints * dpr));
        if (px <= 0) return std::nullopt;
        const int pad = radius * 2;
        const qsizetype kb = std::max<qsizetype>(1, qsizetype(px + 2 * pad) * (px + 2 * pad + drop) * 4 / 1024);
        icons.keepAtLeast(static_cast<std::size_t>(threePagesKB(kb, tilesPerPage)) * 1024);
        const IconImages::Dressing shadow = iconShadow(radius, drop);
        if (ahead) {
            const bool underWay = icons.prefetch(item.appPath(), px, &shadow);
            if (pending) *pending = underWay;
            return std::nullopt;
        }
        const QPixmap pm = pending ? icons.iconIfReady(item.appPath(), px, &shadow, *pending)
                                   : icons.icon(item.appPath(), px, &shadow);
        if (pm.isNull()) return std::nullopt;
        return ShadowedIcon{pm, pad, px};
    }
    if (!item.isFolder()) return std::nullopt;
    const QPixmap pm = FolderIcon{icons, item.folderValue(), edgePoints}.picture(dpr);
    if (pm.isNull()) return std::nullopt;
    return withShadow(pm, radius, drop, tilesPerPage);
}

// Text with the label's soft shadow: black at the given opacity, 1 point down.
void drawShadowedText(QPainter* p, const QRectF& rect, const QString& text, int flags, const QColor& colour,
                      double shadowOpacity) {
    p->setPen(black(shadowOpacity * 0.5));
    for (QPointF d : {QPointF(-0.5, 1), QPointF(0.5, 1), QPointF(0, 1.5), QPointF(0, 0.5)})
        p->drawText(rect.translated(d), flags, text);
    p->setPen(colour);
    p->drawText(rect, flags, text);
}

// A tile's picture is smoothed only when it is drawn off its own size (a
// fractional pixel ratio leaves an icon a pixel off): Qt's smooth path costs
// about ten times a plain blit, even at a scale of 1. The launcher's zoom in
// and out (0.18 s) is drawn without it, so that its first frame is quick.
void smoothOnlyWhenScaled(QPainter* p, double pictureScale) {
    p->setRenderHint(QPainter::SmoothPixmapTransform, pictureScale != 1);
}

int tilesPerPage(const GridMetrics& m) { return std::max(1, m.pageSize()); }

// The label with its shadow, and the genre line under it, drawn once into a
// pixmap: text is the costly part of a frame. Kept while they are in use,
// within a budget, the least recently drawn going first.
QCache<QString, QPixmap>& labelPictures() {
    static QCache<QString, QPixmap> cache(threePagesOfLabels(35));  // in pictures
    static const bool emptied = (emptyWithApplication([] { cache.clear(); }), true);
    (void)emptied;
    return cache;
}
}  // namespace tile_pictures
