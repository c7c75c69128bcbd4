#pragma once
// Under Wayland no client can read the screen (XWayland's root shows none of
// the Wayland windows, only black): the backdrop is drawn without it.
#include <QImage>

#include "platform/ScreenGrab.h"

class WaylandScreenGrab : public ScreenGrab {
public:
    bool readsScreen() const override { return false; }
    QImage grab(QScreen*) override { return {}; }
    bool offersShared() const override { return false; }
    Grabbing startShared(QScreen*) override { return nullptr; }
    Grabbing startReduced(QScreen*, int) override { return nullptr; }
    void prepareShared(QScreen*) override {}
};
