#pragma once
// Symbol images by their standard names, drawn with the Material Icons font.
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <string_view>

namespace symbols {

// The Material Icons code point standing for a symbol name; 0 when unknown.
char32_t codePoint(std::string_view name);
// The icon font at a size in logical pixels. The font has a single weight, so
// weight is ignored; it is there so call sites read like the text fonts.
QFont font(double pixelSize, QFont::Weight weight = QFont::Normal);
// Draws the symbol centred in rect, in colour. Unknown names, or no icon
// font, draw nothing.
void draw(QPainter& p, const QRectF& rect, std::string_view name, double pixelSize, const QColor& colour);
// True when the icon font can be drawn: its file can be read, or the toolkit
// knows the family.
bool available();
// Loads the icon font and draws a symbol once, off screen: the first frame
// then finds the font's face and glyph cache ready.
void warmUp();

}  // namespace symbols
