#pragma once
// The desktop workspace with startup feedback on X11: the startup-notification
// messages for the programs it starts, sent over a connection of its own (its
// events are read here, not in Qt's queue). Where the launcher does not run on
// X11 (Wayland's XDG activation needs a protocol binding of its own), the
// loader makes the plain DesktopWorkspace instead.
#include <xcb/xcb.h>

#include <cstdint>

#include "platform/linux/DesktopWorkspace.h"

class X11DesktopWorkspace : public DesktopWorkspace {
public:
    explicit X11DesktopWorkspace(SystemLog* log);
    ~X11DesktopWorkspace() override;

protected:
    std::optional<StartupIdentity> beginStartup(const StartupRequest& request) override;
    void cancelStartup(const StartupIdentity& identity) override;

private:
    void sendStartupMessage(const std::string& message);
    xcb_connection_t* startupConnection_ = nullptr;
    xcb_window_t startupWindow_ = 0;
    std::uint32_t launches_ = 0;
};
