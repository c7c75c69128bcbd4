#pragma once
// The XSETTINGS wire format: the bytes of the _XSETTINGS_SETTINGS property
// that the desktop's settings manager (the owner of the _XSETTINGS_S<screen>
// selection) publishes, with the icon theme under "Net/IconThemeName".
// Plain bounded parsing: any bytes another X client wrote give a result or
// nothing, never a read past the end.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace xsettings {

// Larger properties are not settings any desktop writes: not read.
inline constexpr std::size_t maxBytes = 1024 * 1024;
// A header announcing more settings than this is refused.
inline constexpr std::uint32_t maxSettings = 4096;

struct Color {
    std::uint16_t red = 0, green = 0, blue = 0, alpha = 0;
    bool operator==(const Color&) const = default;
};
using Value = std::variant<std::int32_t, std::string, Color>;

struct Settings {
    std::uint32_t serial = 0;
    std::map<std::string, Value, std::less<>> values;
    // The string setting of that name; none when absent or of another type.
    std::optional<std::string> string(std::string_view name) const;
};

// Names are ASCII letters, digits, '_' and '/', not empty, with no leading,
// trailing or doubled '/', and no digit at the start or just after a '/'.
bool validName(std::string_view name);

// Reads a whole property. Nothing when the bytes are not one well-formed
// property: an unknown byte order or type, a truncated record or padding,
// more than maxSettings settings, more than maxBytes. A setting with an
// invalid name is skipped; of two with one name, the first is kept.
std::optional<Settings> parse(std::string_view bytes);

inline constexpr std::string_view iconThemeKey = "Net/IconThemeName";

}  // namespace xsettings
