#pragma once
// The settings the X desktop's settings manager publishes (XSETTINGS), read
// once from the display: over Qt's own connection when Qt runs on X11,
// otherwise (the headless picture) over a short-lived one to $DISPLAY.
#include <optional>
#include <string>

namespace desktop_xsettings {

// "Net/IconThemeName" of the display's default screen; none without an X
// display, a settings manager, or a well-formed value.
std::optional<std::string> iconThemeName();

}  // namespace desktop_xsettings
