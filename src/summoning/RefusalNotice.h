#pragma once
// Tells the user that Alt+Space is not Tilora's: one notification per change
// of status, never again for a reason already told (also at later starts:
// the settings remember it), and never over the shown launcher's search
// field: a refusal heard while it is shown is told once it hides.
#include <functional>
#include <optional>
#include <string>

#include "summoning/HotKey.h"

class Defaults;
class ShortcutOffer;
class SystemLog;

class RefusalNotice {
public:
    // `launcherShown`: whether the launcher is on the screen now. `advice`:
    // what the user can do on this desktop (a Japanese text of the table).
    RefusalNotice(Defaults& defaults, SystemLog& log, std::function<bool()> launcherShown, std::string advice);

    // Where the desktop's settings can give the key to Tilora, the notice
    // names what holds it and asks: `accept` runs on the yes. A refusal
    // after a yes is the desktop's own binding holding the key: not told.
    void offerDesktopShortcut(ShortcutOffer* offer, std::function<void()> accept);

    void refused(const HotKey::Refusal& refusal);
    // The key became Tilora's: a later refusal is told again.
    void keyHeld();
    // The launcher went off the screen: a refusal kept back is told now.
    void launcherHidden();

    static const std::string& rememberedKey();

private:
    void tell(const HotKey::Refusal& refusal);

    Defaults& defaults_;
    SystemLog& log_;
    std::function<bool()> launcherShown_;
    std::string advice_;
    std::optional<HotKey::Refusal> kept_;
    ShortcutOffer* offer_ = nullptr;
    std::function<void()> accept_;
};
