#pragma once
// The offer to give Alt+Space to Tilora in the desktop's own settings, where
// its registration was refused: asked once (a no, a yes or a shortcut the
// user set up themselves is remembered in the settings), and the desktop's
// settings written only on yes.
#include <memory>
#include <string>

#include "platform/DesktopShortcut.h"

class Defaults;

class ShortcutOffer {
public:
    // `desktop`: the desktop's keyboard settings; none where they cannot be changed.
    ShortcutOffer(Defaults& defaults, std::unique_ptr<DesktopShortcut> desktop);

    // The desktop's settings can give Alt+Space to Tilora (the tray's command is offered).
    bool possible() const { return desktop_ != nullptr; }
    // Worth asking unprompted: possible, and neither answered nor set up by
    // the user already (a shortcut of the desktop starting Tilora is
    // remembered as the user's own, and not asked about again).
    bool worthAsking();
    // Tilora's shortcut in the desktop's settings was set on a yes.
    bool given() const;
    // What holds Alt+Space in the desktop's settings, in words; empty when not known.
    std::string holder();

    struct Outcome {
        bool changed = false;
        std::string summary, body;  // what to tell the user (localized)
    };
    // The yes: writes the desktop's setting and remembers it.
    Outcome accept();
    // The no: remembered, not asked again unprompted.
    void decline();
    // At a start: a shortcut given earlier that the desktop's settings no
    // longer hold was taken back by the user, which counts as a no.
    void reviewGiven();

    DesktopShortcut* desktop() const { return desktop_.get(); }
    static const std::string& rememberedKey();

private:
    Defaults& defaults_;
    std::unique_ptr<DesktopShortcut> desktop_;
};
