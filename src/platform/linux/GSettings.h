#pragma once
// The keys of the desktops that keep their shortcuts in GSettings (GNOME,
// Cinnamon, MATE), read and written through the gsettings command, and the
// GVariant text it prints and takes.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/DesktopShortcut.h"

namespace gvariant {
// A GVariant text of a string array ("['a', 'b']", "@as []"); nothing when
// it is not one.
std::optional<std::vector<std::string>> parseStrings(const std::string& text);
// A GVariant string ('a') or string array, quoted as gsettings reads it.
std::string quote(const std::string& value);
std::string quote(const std::vector<std::string>& values);
}  // namespace gvariant

namespace gsettings {
// What `gsettings get` prints, without its line end; nothing when it fails
// (no such schema or key, no gsettings).
std::optional<std::string> get(const CommandRunner& run, const std::string& schema, const std::string& key);
// Every key of a schema and its GVariant text (`gsettings list-recursively`);
// nothing when it fails.
std::optional<std::map<std::string, std::string>> getAll(const CommandRunner& run, const std::string& schema);
// A GVariant string ('a', "it's"); nothing when it is not one.
std::optional<std::string> stringOf(const std::string& text);
// A string key.
std::optional<std::string> getString(const CommandRunner& run, const std::string& schema, const std::string& key);
// A string array key.
std::optional<std::vector<std::string>> getStrings(const CommandRunner& run, const std::string& schema,
                                                   const std::string& key);
// `gsettings set` with a GVariant text; whether it succeeded.
bool set(const CommandRunner& run, const std::string& schema, const std::string& key, const std::string& value);
// A relocatable schema at a path, as gsettings names it.
std::string relocated(const std::string& schema, const std::string& path);

// An accelerator that is Alt+Space, in any case and either spelling.
bool isAltSpace(std::string accelerator);
// The accelerators without Alt+Space.
std::vector<std::string> withoutAltSpace(const std::vector<std::string>& accelerators);
// The program a command line starts, without its folder.
std::string programOf(const std::string& command);
}  // namespace gsettings
