#pragma once
// The window hints of a Wayland session: the compositor places the panel and
// blends every window; activation goes through the toolkit with the start's
// XDG activation token.
#include "platform/WindowHints.h"

class WaylandWindowHints : public WindowHints {
public:
    void applyLauncherHints(QWidget&) override {}
    void activateWith(QWidget& window, const QByteArray& token) override;
    bool windowsAreComposited() override { return true; }
    bool desktopPlacesWindows() const override { return true; }
    bool backingImageAfterResize() const override { return false; }
};
