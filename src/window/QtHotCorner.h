#pragma once
// The hot corner's view of the system through Qt: the pointer and the
// screens, converted to the pointer's coordinates as the Dock pass-through does.
#include "window/HotCorner.h"
#include "window/QtDockSystem.h"

class QtPointerScreens : public PointerScreens {
public:
    ScreenPoint pointer() const override { return qtscreens::pointer(); }
    std::vector<ScreenRect> screens() const override { return qtscreens::screens(); }
};
