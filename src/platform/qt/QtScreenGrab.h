#pragma once
// The toolkit's own screen grab: the plain grab only, through the connection.
#include "platform/ScreenGrab.h"

class QtScreenGrab : public ScreenGrab {
public:
    // `screenReadable` false where the toolkit has no screen to read (offscreen): every grab is null at once.
    explicit QtScreenGrab(bool screenReadable) : screenReadable_(screenReadable) {}
    bool readsScreen() const override { return true; }
    QImage grab(QScreen* screen) override;
    bool offersShared() const override { return false; }
    Grabbing startShared(QScreen*) override { return nullptr; }
    Grabbing startReduced(QScreen*, int) override { return nullptr; }
    void prepareShared(QScreen*) override {}

private:
    bool screenReadable_;
};
