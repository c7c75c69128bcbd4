#pragma once
// The hot corner's pointer on X11: one query over a private connection that
// only the sampling thread reads (Qt's own connection would wake its event
// reader too); the screens as Qt sees them.
#include <xcb/xcb.h>

#include <memory>
#include <optional>

#include "platform/qt/QtPointerScreens.h"

class X11PointerScreens : public QtPointerScreens {
public:
    X11PointerScreens();
    ~X11PointerScreens() override;

    // Qt's pointer position when the connection cannot be made, broke, or
    // the pointer is on another X screen than Qt's default one.
    ScreenPoint pointer() const override;

private:
    struct Connection;
    std::optional<ScreenPoint> query() const;

    mutable std::unique_ptr<Connection> connection_;
};
