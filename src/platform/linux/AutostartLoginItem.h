#pragma once
// The login item of Linux desktops: an XDG autostart entry.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/LoginItem.h"

class SystemLog;

// $XDG_CONFIG_HOME/autostart/tilora.desktop, starting program with "--background".
class AutostartLoginItem : public LoginItem {
public:
    // log (may be null) gets a line when an entry points into a build folder or is mended.
    AutostartLoginItem(std::filesystem::path configDir, std::string program, SystemLog* log = nullptr);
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
    // Whether a command runs from a build tree rather than an installed prefix:
    // the folder above its bin/ holds CMakeCache.txt.
    static bool inBuildTree(const std::string& command);

    // At a start: an entry of ours whose program is gone is written again for
    // the running program, or removed when that cannot be started from a
    // session either; one log line either way. A hidden entry stays as it is.
    enum class Mending { none, rewritten, removed };
    Mending mend();

private:
    std::optional<std::string> write();

    std::filesystem::path configDir_;
    std::string program_;
    SystemLog* log_;
};
