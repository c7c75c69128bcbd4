#pragma once
// The pointer and the screens through Qt (the hot corner's view of the system): the pointer and the
// screens, converted to the pointer's coordinates as the Dock pass-through does.
#include <QObject>
#include <memory>
#include <optional>
#include <vector>

#include "platform/PointerScreens.h"

// The pointer and the screens (the primary first) as Qt sees them, in the
// pointer's coordinates (origin at the primary screen's bottom-left, y up).
// The Dock pass-through reads them too.
namespace qtscreens {
ScreenPoint pointer();
std::vector<ScreenRect> screens();
}  // namespace qtscreens

class QtPointerScreens : public PointerScreens {
public:
    QtPointerScreens();
    ~QtPointerScreens() override;

    // On X11 one query over a private connection that only this thread reads
    // (Qt's own connection would wake its event reader too); elsewhere, or
    // when that connection fails, Qt's pointer position.
    ScreenPoint pointer() const override;
    // Kept between samples, made anew when a screen is added, removed,
    // moved, resized or becomes the primary one.
    std::vector<ScreenRect> screens() const override;

private:
    struct Screens;
    struct X11Pointer;
    void watchScreens();
    std::optional<ScreenPoint> x11Pointer() const;

    QObject context_;  // the receiver of the screens' signals
    mutable std::unique_ptr<Screens> screens_;
    mutable std::unique_ptr<X11Pointer> x11_;
};
