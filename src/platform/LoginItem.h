#pragma once
// Starting the program when the user logs in: on Linux an XDG autostart
// entry, on macOS the system's login-item service.
#include <optional>
#include <string>

class LoginItem {
public:
    virtual ~LoginItem() = default;
    // What is really registered now.
    virtual bool enabled() const = 0;
    // Registers or removes the item; an error text on failure.
    virtual std::optional<std::string> setEnabled(bool on) = 0;
};
