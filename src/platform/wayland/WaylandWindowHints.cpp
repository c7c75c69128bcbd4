#include "platform/wayland/WaylandWindowHints.h"

#include <QByteArray>
#include <QWidget>
#include <QWindow>

void WaylandWindowHints::applyLauncherHints(QWidget& window) {
    // Before the panel first takes the keyboard: the blur is asked for its
    // surface then. Frosted where the compositor blurs behind a window (KWin).
    if (!blur_) blur_ = new WaylandBlur(&window);
}

void WaylandWindowHints::activateWith(QWidget& window, const QByteArray& token) {
    // The toolkit activates with the token in the environment.
    qputenv("XDG_ACTIVATION_TOKEN", token);
    if (window.windowHandle()) window.windowHandle()->requestActivate();
}
