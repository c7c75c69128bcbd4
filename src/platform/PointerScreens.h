#pragma once
// The pointer and the screens, as the hot corner samples them. Coordinates
// are global, origin at the bottom-left of the primary screen, y upwards.
#include <vector>

#include "platform/DockSystem.h"

class PointerScreens {
public:
    virtual ~PointerScreens() = default;
    virtual ScreenPoint pointer() const = 0;
    // Screen frames in the order the system lists them.
    virtual std::vector<ScreenRect> screens() const = 0;
};
