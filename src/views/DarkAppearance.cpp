/*
 * Gives the whole application one fixed dark look: the Fusion style if it can be created, and a
 * palette built here that goes to both the application and its tooltips.
 */
#include "views/DarkAppearance.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <QToolTip>

void applyDarkAppearance(QApplication& app) {
    // Fusion follows the palette fully, whatever the desktop's theme.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
    QPalette p;
    const QColor window(44, 44, 48), base(30, 30, 33), text(235, 235, 240), disabled(130, 130, 136);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, QColor(58, 58, 62));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 140));
    p.setColor(QPalette::Highlight, QColor::fromRgbF(0.42f, 0.66f, 1.0f, 0.85f));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Light, QColor(70, 70, 75));
    p.setColor(QPalette::Mid, QColor(60, 60, 64));
    p.setColor(QPalette::Dark, QColor(24, 24, 26));
    // setColor without a group writes the active, inactive and disabled colours alike, so the grey
    // for disabled text must come after the calls above, which would otherwise overwrite it.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    app.setPalette(p);
    // Tooltips have a palette of their own, set apart from the application's.
    QToolTip::setPalette(p);
}
