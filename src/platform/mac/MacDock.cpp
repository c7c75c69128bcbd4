/*
 * Asks the window server for windows, pointer, button and levels, and changes two properties of a
 * native window. onScreenWindows copies the chosen parts of Core Foundation dictionaries into
 * plain records, so nothing it returns depends on the system's list. The setters find the NSWindow
 * from a view through the Objective-C runtime and do nothing when there is none.
 */
#include "platform/mac/MacDock.h"

#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>
#include <objc/message.h>
#include <objc/runtime.h>

#include <vector>

namespace {

std::string stdString(CFStringRef s) {
    CFIndex length = CFStringGetLength(s);
    CFIndex size = CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8) + 1;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    if (!CFStringGetCString(s, buffer.data(), size, kCFStringEncodingUTF8)) return {};
    return std::string(buffer.data());
}

bool isString(CFTypeRef v) { return v && CFGetTypeID(v) == CFStringGetTypeID(); }
// CFBoolean is a type of its own, so a Boolean is not taken for a number.
bool isNumber(CFTypeRef v) { return v && CFGetTypeID(v) == CFNumberGetTypeID(); }

// Needs a CFNumber; the callers test with isNumber first.
double numberValue(CFTypeRef v) {
    double d = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(v), kCFNumberDoubleType, &d);
    return d;
}

// Fills two parallel arrays, keys[i] belonging to values[i], and returns false at the first key
// that is not a string. The pointers are borrowed from dict and last only as long as it does.
// Earlier contents are replaced, so the arrays can be reused from one call to the next.
bool stringKeyed(CFDictionaryRef dict, std::vector<const void*>& keys, std::vector<const void*>& values) {
    const CFIndex count = CFDictionaryGetCount(dict);
    keys.assign(static_cast<std::size_t>(count), nullptr);
    values.assign(static_cast<std::size_t>(count), nullptr);
    if (count > 0) CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
    for (const void* key : keys)
        if (!isString(static_cast<CFTypeRef>(key))) return false;
    return true;
}

// The inner half of value: a dictionary gives monostate here, which limits records to one level.
WindowInfoScalar scalar(CFTypeRef v) {
    if (isString(v)) return stdString(static_cast<CFStringRef>(v));
    if (isNumber(v)) return numberValue(v);
    return std::monostate{};
}

// Text and numbers convert directly, and a dictionary becomes a record of scalars, such as bounds
// with its four numbers. Anything else, or a dictionary with a key that is not a string, becomes
// monostate and not an error.
WindowInfoValue value(CFTypeRef v) {
    if (isString(v)) return stdString(static_cast<CFStringRef>(v));
    if (isNumber(v)) return numberValue(v);
    if (v && CFGetTypeID(v) == CFDictionaryGetTypeID()) {
        std::vector<const void*> keys, values;
        if (!stringKeyed(static_cast<CFDictionaryRef>(v), keys, values)) return std::monostate{};
        WindowInfoRecord record;
        for (std::size_t i = 0; i < keys.size(); ++i)
            record[stdString(static_cast<CFStringRef>(keys[i]))] = scalar(static_cast<CFTypeRef>(values[i]));
        return record;
    }
    return std::monostate{};
}

// The NSWindow of a native view, through the Objective-C runtime.
id windowOf(void* nsView) {
    if (!nsView) return nullptr;
    // objc_msgSend has to be called through a pointer with the method's real signature, or
    // arguments and result may be passed wrongly.
    return reinterpret_cast<id (*)(id, SEL)>(objc_msgSend)(static_cast<id>(nsView), sel_registerName("window"));
}

}  // namespace

namespace macdock {

std::optional<std::vector<WindowInfo>> onScreenWindows() {
    CFArrayRef list = CGWindowListCopyWindowInfo(kCGWindowListOptionOnScreenOnly, kCGNullWindowID);
    if (!list) return std::nullopt;
    // Releases the copied list on every return below. The items and their values are borrowed from
    // it, so they must be converted before the function ends.
    struct Release {
        CFTypeRef ref;
        ~Release() { CFRelease(ref); }
    } release{list};
    if (CFGetTypeID(list) != CFArrayGetTypeID()) return std::nullopt;

    std::vector<WindowInfo> windows;
    std::vector<const void*> keys, values;
    const CFIndex count = CFArrayGetCount(list);
    windows.reserve(static_cast<std::size_t>(count));
    for (CFIndex i = 0; i < count; ++i) {
        CFTypeRef item = CFArrayGetValueAtIndex(list, i);
        // One malformed item discards the whole list: the caller gets either every window or no
        // answer, never a silently shortened list.
        if (!item || CFGetTypeID(item) != CFDictionaryGetTypeID()) return std::nullopt;
        auto dict = static_cast<CFDictionaryRef>(item);
        if (!stringKeyed(dict, keys, values)) return std::nullopt;
        WindowInfo info;
        // A window without a name or bounds is still listed, with that key absent from its info.
        if (CFTypeRef owner = CFDictionaryGetValue(dict, kCGWindowOwnerName)) info[window_info::ownerName] = value(owner);
        if (CFTypeRef bounds = CFDictionaryGetValue(dict, kCGWindowBounds)) info[window_info::bounds] = value(bounds);
        windows.push_back(std::move(info));
    }
    return windows;
}

ScreenPoint pointerLocation() {
    // An event made from no source carries the current pointer position, so no event has to be
    // waited for.
    CGEventRef event = CGEventCreate(nullptr);
    if (!event) return {};
    const CGPoint p = CGEventGetLocation(event);
    CFRelease(event);
    // Core Graphics measures down from the top-left of the main display, the
    // one at the origin that carries the menu bar (the first NSScreen).
    const double primaryHeight = CGDisplayBounds(CGMainDisplayID()).size.height;
    // On a main display 900 high, a point 100 below the top is 800 above the bottom.
    return flippedToBottomLeft(ScreenPoint{p.x, p.y}, primaryHeight);
}

// Reads the present state across the login session, so it also sees a button pressed over another
// program's window.
bool leftButtonDown() { return CGEventSourceButtonState(kCGEventSourceStateCombinedSessionState, kCGMouseButtonLeft); }

long launcherLevel() {
    static const long level = static_cast<long>(CGWindowLevelForKey(kCGMainMenuWindowLevelKey)) + 1;
    return level;
}

// One below the Dock lets the Dock draw over the panel: if the Dock's level is 20, this is 19.
long passThroughLevel() { return static_cast<long>(CGWindowLevelForKey(kCGDockWindowLevelKey)) - 1; }

void setIgnoresMouseEvents(void* nsView, bool ignores) {
    id window = windowOf(nsView);
    // The view is null or not in a window yet; the request is dropped, not remembered for later.
    if (!window) return;
    reinterpret_cast<void (*)(id, SEL, BOOL)>(objc_msgSend)(window, sel_registerName("setIgnoresMouseEvents:"),
                                                              ignores ? YES : NO);
}

void setLevel(void* nsView, long level) {
    id window = windowOf(nsView);
    if (!window) return;
    // NSWindowLevel is an NSInteger: a long on every 64-bit Mac.
    reinterpret_cast<void (*)(id, SEL, long)>(objc_msgSend)(window, sel_registerName("setLevel:"), level);
}

}  // namespace macdock
