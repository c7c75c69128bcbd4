#include "platform/mac/MacLoginItem.h"

#import <AppKit/AppKit.h>
#import <ServiceManagement/ServiceManagement.h>

#include "formats/base/Text.h"

namespace mac {

bool MainAppLoginItem::enabled() const { return SMAppService.mainAppService.status == SMAppServiceStatusEnabled; }

std::optional<std::string> MainAppLoginItem::setEnabled(bool on) {
    NSError* error = nil;
    SMAppService* service = SMAppService.mainAppService;
    const BOOL ok = on ? [service registerAndReturnError:&error] : [service unregisterAndReturnError:&error];
    if (ok) return std::nullopt;
    const char* text = error ? error.localizedDescription.UTF8String : nullptr;
    return text ? std::string(text) : text::localized("ログイン項目を変更できませんでした");
}

void setActivationPolicyRegular(bool regular) {
    [NSApp setActivationPolicy:regular ? NSApplicationActivationPolicyRegular : NSApplicationActivationPolicyAccessory];
    if (regular) [NSApp setApplicationIconImage:nil];
}

void hideApplication() { [NSApp hide:nil]; }

}  // namespace mac
