#pragma once
// The interface's text font: Japanese-capable, sized in logical pixels.
#include <QFont>

// The UI font (Noto Sans CJK JP when installed, else the default font) at a
// size in logical pixels (the interface's points) and a weight.
QFont uiFont(double pixelSize, QFont::Weight weight);

// Sets a size in logical pixels. A whole size is set as Qt's pixel size; a
// fractional one as the point size that gives it on the primary screen's
// logical DPI, so a font engine with fractional sizes (Core Text) keeps it.
// Qt's FreeType engine rounds it to the nearest whole pixel.
void setLogicalPixelSize(QFont& font, double pixelSize);
