#pragma once
// What a full-screen launcher asks of an X11 window manager: stay out of the
// task bar and the window switcher, stay above the other windows, and be on
// every workspace, like the panel it stands in for; blur behind it where the
// compositor offers that (KWin); activation with a start's startup identity;
// whether a compositing manager runs.
#include <QByteArray>

#include "platform/WindowHints.h"

class X11WindowHints : public WindowHints {
public:
    // `underXWayland`: the X server is a Wayland compositor's, which places
    // the windows and blends every one of them.
    explicit X11WindowHints(bool underXWayland) : underXWayland_(underXWayland) {}
    void applyLauncherHints(QWidget& window) override;
    // With the start's time stamp, then the end of that start's notification.
    void activateWith(QWidget& window, const QByteArray& token) override;
    // On X11 only while a compositing manager runs (it owns the _NET_WM_CM_S<screen> selection).
    bool windowsAreComposited() override;
    bool desktopPlacesWindows() const override { return underXWayland_; }
    bool backingImageAfterResize() const override { return true; }

private:
    bool underXWayland_;
};

namespace x11 {
// The time stamp an X11 startup identity carries ("..._TIME<number>"), or 0.
unsigned startupTime(const QByteArray& token);
}  // namespace x11
