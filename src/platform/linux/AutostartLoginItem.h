#pragma once
// The login item of Linux desktops: an XDG autostart entry.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/LoginItem.h"

// $XDG_CONFIG_HOME/autostart/tilora.desktop, starting program with "--background".
class AutostartLoginItem : public LoginItem {
public:
    AutostartLoginItem(std::filesystem::path configDir, std::string program);
    bool enabled() const override;
    std::optional<std::string> setEnabled(bool on) override;

    std::filesystem::path entryFile() const { return configDir_ / "autostart" / "tilora.desktop"; }
    // The entry's text for a program path.
    static std::string entryText(const std::string& program);
    // One argument quoted for an Exec line and escaped as a desktop-entry string.
    static std::string execArgument(const std::string& argument);
    // What a session should start for the running program: the tilora command
    // (bin/tilora) when the program is the launcher it starts from
    // libexec/tilora/ and that command is there; else the program itself.
    static std::string commandFor(const std::string& program);

private:
    std::filesystem::path configDir_;
    std::string program_;
};
