#pragma once
// What the launcher's panel asks of the desktop that manages its window:
// its launcher hints, activation with a start's token, whether translucent
// windows are composited, how the panel is put on screen and when its
// backing picture exists. Backends: x11/X11WindowHints,
// wayland/WaylandWindowHints, qt/QtWindowHints (offscreen, macOS).
class QByteArray;
class QWidget;

class WindowHints {
public:
    virtual ~WindowHints() = default;
    // Stay out of the task bar and the window switcher, above the other
    // windows, on every workspace; call before each showing (a window manager
    // drops them when the window is withdrawn).
    virtual void applyLauncherHints(QWidget& window) = 0;
    // Asks for the keyboard focus with the startup-notification identity of
    // the start that summoned the window, so that a window manager that
    // prevents focus stealing lets it through.
    virtual void activateWith(QWidget& window, const QByteArray& token) = 0;
    // Whether translucent windows are blended with what is behind them by a
    // compositing manager. Without one, the X server blends a translucent
    // window itself, making and filling a picture of its size at every map.
    virtual bool windowsAreComposited() = 0;
    // Whether the desktop places and sizes the panel itself (Wayland,
    // XWayland): it is then shown full screen on its output, not mapped over it.
    virtual bool desktopPlacesWindows() const = 0;
    // Whether the window's backing store holds its picture as an image from a
    // resize on (X11's and offscreen's); others may have none until the first paint.
    virtual bool backingImageAfterResize() const = 0;
};
