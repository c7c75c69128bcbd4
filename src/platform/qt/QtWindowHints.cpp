/*
 * Activates through Qt once the widget has a native window, ignoring the token.
 */
#include "platform/qt/QtWindowHints.h"

#include <QWidget>
#include <QWindow>

void QtWindowHints::activateWith(QWidget& window, const QByteArray&) {
    if (window.windowHandle()) window.windowHandle()->requestActivate();
}
