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
    // Asking fontconfig for the family costs tens of microseconds and every
    // tile asks: decide once, but only once the application object exists.
    static int hasJapanese = -1;
    if (hasJapanese < 0) {
        if (!QGuiApplication::instance()) return QFont();
        hasJapanese = QFontDatabase::hasFamily(japaneseFamily) ? 1 : 0;
    }
    QFont font = hasJapanese ? QFont(japaneseFamily) : QFont();
    setLogicalPixelSize(font, pixelSize);
    font.setWeight(weight);
    return font;
}
