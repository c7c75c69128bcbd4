#include "views/Symbols.h"

#include <QFontDatabase>
#include <QImage>
#include <QString>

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

}  // namespace

char32_t codePoint(std::string_view name) {
    for (const Symbol& s : table)
        if (s.name == name) return s.code;
    return 0;
}

bool available() {
    // Only success is remembered: before the application object exists the
    // font database cannot be asked.
    static bool loaded = false;
    if (loaded) return true;
    if (!QFontDatabase::hasFamily(family)) QFontDatabase::addApplicationFont(fontFile);
    loaded = QFontDatabase::hasFamily(family);
    return loaded;
}

QFont font(double pixelSize, QFont::Weight) {
    available();
    QFont f(family);
    // A missing glyph must not be drawn from some other font.
    f.setStyleStrategy(QFont::NoFontMerging);
    setLogicalPixelSize(f, pixelSize);
    return f;
}

void draw(QPainter& p, const QRectF& rect, std::string_view name, double pixelSize, const QColor& colour) {
    const char32_t code = codePoint(name);
    if (code == 0 || !available()) return;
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
