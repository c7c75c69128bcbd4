#include "views/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace {
const QString japaneseFamily = QStringLiteral("Noto Sans CJK JP");
}

void setLogicalPixelSize(QFont& font, double pixelSize) {
    if (!(pixelSize > 0)) pixelSize = 1;
    const double whole = std::round(pixelSize);
    if (std::abs(pixelSize - whole) < 1e-6) {
        font.setPixelSize(static_cast<int>(whole));
        return;
    }
    double dpi = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) dpi = screen->logicalDotsPerInchY();
    font.setPointSizeF(pixelSize * 72.0 / dpi);
}

QFont uiFont(double pixelSize, QFont::Weight weight) {
    // Looked up each time: the database is cached by Qt, and a lookup made
    // before the application object exists must not stick.
    QFont font = QFontDatabase::hasFamily(japaneseFamily) ? QFont(japaneseFamily) : QFont();
    setLogicalPixelSize(font, pixelSize);
    font.setWeight(weight);
    return font;
}
