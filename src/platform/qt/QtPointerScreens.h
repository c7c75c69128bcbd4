#pragma once
// The pointer and the screens through Qt (the hot corner's view of the system): the pointer and the
// screens, converted to the pointer's coordinates as the Dock pass-through does.
#include <QObject>
#include <QPoint>
#include <memory>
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

    // Qt's pointer position.
    ScreenPoint pointer() const override;
    // Kept between samples, made anew when a screen is added, removed,
    // moved, resized or becomes the primary one.
    std::vector<ScreenRect> screens() const override;

protected:
    // A position in the display's native pixels (a system's own pointer
    // query) in the pointer's coordinates, as Qt maps them: a screen keeps
    // its native top-left, its size is divided by its ratio.
    ScreenPoint fromNative(QPoint native) const;

private:
    struct Screens;
    void watchScreens();

    QObject context_;  // the receiver of the screens' signals
    mutable std::unique_ptr<Screens> screens_;
};
