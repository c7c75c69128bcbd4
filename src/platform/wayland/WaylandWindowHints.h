#pragma once
// The window hints of a Wayland session: the compositor places the panel and
// blends every window, and blurs behind it where it offers that (KWin,
// wayland/WaylandBlur); activation goes through the toolkit with the start's
// XDG activation token.
#include <QPointer>

#include "platform/WindowHints.h"
#include "platform/wayland/WaylandBlur.h"

class WaylandWindowHints : public WindowHints {
public:
    // Asks for the blur behind the panel once (the panel owns it).
    void applyLauncherHints(QWidget& window) override;
    void activateWith(QWidget& window, const QByteArray& token) override;
    bool windowsAreComposited() override { return true; }
    bool desktopPlacesWindows() const override { return true; }
    bool backingImageAfterResize() const override { return false; }

private:
    QPointer<WaylandBlur> blur_;
};
