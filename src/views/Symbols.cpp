#include "views/Symbols.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <QString>
#include <QThread>
#include <cmath>
#include <map>

#include "views/Fonts.h"

namespace symbols {

namespace {

const QString family = QStringLiteral("Material Icons");
// Where Debian's fonts-material-design-icons-iconfont puts the font, for a
// system whose fontconfig does not list it.
const QString fontFile =
    QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");

struct Symbol {
    std::string_view name;
    char32_t code;
};

constexpr Symbol table[] = {
    {"star.fill", 0xE838},               // star
    {"star", 0xE83A},                    // star_border
    {"magnifyingglass", 0xE8B6},         // search
    {"xmark.circle.fill", 0xE5C9},       // cancel
    {"arrow.up.arrow.down", 0xE8D5},     // swap_vert
    {"hand.draw", 0xE155},               // gesture
    {"textformat", 0xE262},              // text_fields
    {"calendar", 0xE935},                // calendar_today
    {"square.stack.3d.up", 0xE53B},      // layers
    {"square.grid.3x3.fill", 0xE5C3},    // apps
    {"app", 0xE1BD},                     // widgets
};

// The font file's bytes, read once. Fontconfig may also list a WOFF2 copy of
// the font under the same family, and the toolkit may pick that one: FreeType
// then decompresses it whole before the first symbol (about 20 ms at start).
// Drawn from the TrueType file itself, the symbols skip that.
const QByteArray& fontData() {
    static const QByteArray data = [] {
        QFile file(fontFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return data;
}

// The faces of one thread: one read from the file, and its sizes sharing it.
struct Faces {
    QRawFont face;
    std::map<long, QRawFont> sizes;
    bool loaded = false;
    bool closed = false;  // the application is gone: none are made any more
};

Faces& threadFaces() {
    thread_local Faces faces;
    return faces;
}

// The GUI thread's faces go with the application object, not after it at exit.
void closeGuiThreadFaces() { threadFaces() = Faces{.closed = true}; }

// The face at a pixel size, made once per thread (a face's glyph cache is not
// shared between threads). Invalid when the file is missing or unreadable.
QRawFont rawFont(double pixelSize) {
    Faces& faces = threadFaces();
    if (!faces.loaded && !faces.closed) {
        faces.loaded = true;
        if (!fontData().isEmpty()) faces.face = QRawFont(fontData(), 16);
        if (QCoreApplication* app = QCoreApplication::instance(); app && app->thread() == QThread::currentThread())
            qAddPostRoutine(closeGuiThreadFaces);
    }
    if (!faces.face.isValid()) return {};
    const long key = std::lround(pixelSize * 64);
    if (auto it = faces.sizes.find(key); it != faces.sizes.end()) return it->second;
    QRawFont sized = faces.face;
    sized.setPixelSize(pixelSize);
    // Tiles ask for sizes that follow the grid's metrics: a handful per screen.
    if (faces.sizes.size() >= 32) faces.sizes.clear();
    faces.sizes.emplace(key, sized);
    return sized;
}

// Makes sure the toolkit knows the family, from the file when fontconfig does
// not list it. Only success is remembered: before the application object
// exists the font database cannot be asked.
bool familyKnown() {
    static bool known = false;
    if (known) return true;
    if (!QFontDatabase::hasFamily(family)) QFontDatabase::addApplicationFont(fontFile);
    known = QFontDatabase::hasFamily(family);
    return known;
}

}  // namespace

char32_t codePoint(std::string_view name) {
    for (const Symbol& s : table)
        if (s.name == name) return s.code;
    return 0;
}

bool available() { return rawFont(16).isValid() || familyKnown(); }

QFont font(double pixelSize, QFont::Weight) {
    familyKnown();
    QFont f(family);
    // A missing glyph must not be drawn from some other font.
    f.setStyleStrategy(QFont::NoFontMerging);
    setLogicalPixelSize(f, pixelSize);
    return f;
}

void draw(QPainter& p, const QRectF& rect, std::string_view name, double pixelSize, const QColor& colour) {
    const char32_t code = codePoint(name);
    if (code == 0 || !(pixelSize > 0)) return;
    if (const QRawFont raw = rawFont(pixelSize); raw.isValid()) {
        const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&code, 1));
        if (glyphs.size() != 1 || glyphs.front() == 0) return;
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
        // Centred as a line of text would be: its advance by its ascent and
        // descent, the baseline at the ascent.
        const double width = advances.isEmpty() ? 0 : advances.front().x();
        const double height = raw.ascent() + raw.descent();
        const QPointF baseline(rect.center().x() - width / 2, rect.center().y() - height / 2 + raw.ascent());
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions({QPointF(0, 0)});
        p.save();
        p.setPen(colour);
        p.drawGlyphRun(baseline, run);
        p.restore();
        return;
    }
    if (!available()) return;
    p.save();
    p.setFont(font(pixelSize));
    p.setPen(colour);
    // The font's glyphs are designed on a square em whose centre is the
    // glyph's visual centre, so centring the text box centres the symbol.
    p.drawText(rect, Qt::AlignCenter | Qt::TextDontClip, QString::fromUcs4(&code, 1));
    p.restore();
}

void warmUp() {
    if (!available()) return;
    QImage scratch(32, 32, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    QPainter p(&scratch);
    draw(p, QRectF(0, 0, 32, 32), "star", 16, Qt::white);
}

}  // namespace symbols
