#pragma once
// macOS: the application's own login item (ServiceManagement) and its
// activation policy, which decides the Dock icon.
#include "platform/LoginItem.h"

namespace mac {
// SMAppService.mainAppService.
class MainAppLoginItem : public LoginItem {
public:
    bool enabled() const override;
    std::optional<std::string> setEnabled(bool on) override;
};
// Regular (Dock icon, own menu bar) or accessory (no Dock icon); turning the
// icon on resets the application's icon image to the default.
void setActivationPolicyRegular(bool regular);
void hideApplication();
}  // namespace mac
