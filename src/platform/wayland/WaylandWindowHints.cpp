#include "platform/wayland/WaylandWindowHints.h"

#include <QByteArray>
#include <QWidget>
#include <QWindow>

void WaylandWindowHints::activateWith(QWidget& window, const QByteArray& token) {
    // The toolkit activates with the token in the environment.
    qputenv("XDG_ACTIVATION_TOKEN", token);
    if (window.windowHandle()) window.windowHandle()->requestActivate();
}
