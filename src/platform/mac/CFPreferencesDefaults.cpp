/*
 * Reads and writes single preference values, converting between Core Foundation objects and
 * DefaultsValue. Both methods build temporary strings for the key and the domain, and CFOwned
 * releases each object they own on every way out. Booleans, strings, integers and floating-point
 * numbers are converted in both directions.
 */
#include "platform/mac/CFPreferencesDefaults.h"

#include <CoreFoundation/CoreFoundation.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace {

struct CFRelease_ {
    void operator()(CFTypeRef r) const {
        if (r) CFRelease(r);
    }
};
// Owns one reference. It may take only objects from Create or Copy functions, or ones retained
// first; a borrowed object would be released once too often.
template <class T>
using CFOwned = std::unique_ptr<std::remove_pointer_t<T>, CFRelease_>;

CFOwned<CFStringRef> cfString(const std::string& s) {
    return CFOwned<CFStringRef>(
        CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(s.data()), static_cast<CFIndex>(s.size()),
                                kCFStringEncodingUTF8, false));
}

std::string stdString(CFStringRef s) {
    CFIndex length = CFStringGetLength(s);
    // The worst case in UTF-8 plus the terminator: 3 UTF-16 units need at most 9 bytes, so 10 are
    // reserved.
    CFIndex size = CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8) + 1;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    if (!CFStringGetCString(s, buffer.data(), size, kCFStringEncodingUTF8)) return {};
    return std::string(buffer.data());
}

}  // namespace

std::optional<DefaultsValue> CFPreferencesDefaults::object(const std::string& key) const {
    auto k = cfString(key);
    auto app = cfString(domain_);
    CFOwned<CFPropertyListRef> value(CFPreferencesCopyAppValue(k.get(), app.get()));
    if (!value) return std::nullopt;
    CFTypeID type = CFGetTypeID(value.get());
    if (type == CFBooleanGetTypeID()) return DefaultsValue(CFBooleanGetValue(static_cast<CFBooleanRef>(value.get())) != 0);
    if (type == CFStringGetTypeID()) return DefaultsValue(stdString(static_cast<CFStringRef>(value.get())));
    if (type == CFNumberGetTypeID()) {
        auto number = static_cast<CFNumberRef>(value.get());
        // Keeps the stored kind: 2.0 saved as a double comes back as a double, not as the integer
        // 2.
        if (CFNumberIsFloatType(number)) {
            double d = 0;
            CFNumberGetValue(number, kCFNumberDoubleType, &d);
            return DefaultsValue(d);
        }
        long long i = 0;
        CFNumberGetValue(number, kCFNumberLongLongType, &i);
        return DefaultsValue(static_cast<std::int64_t>(i));
    }
    // Other property list types, such as arrays and dictionaries, look the same to the caller as
    // an absent key.
    return std::nullopt;
}

void CFPreferencesDefaults::setObject(const std::string& key, const DefaultsValue& value) {
    auto k = cfString(key);
    auto app = cfString(domain_);
    CFOwned<CFPropertyListRef> v;
    if (auto b = std::get_if<bool>(&value)) {
        // The constants are borrowed, so the retain balances the release that v makes.
        v.reset(CFRetain(*b ? kCFBooleanTrue : kCFBooleanFalse));
    } else if (auto i = std::get_if<std::int64_t>(&value)) {
        long long n = *i;
        v.reset(CFNumberCreate(nullptr, kCFNumberLongLongType, &n));
    } else if (auto d = std::get_if<double>(&value)) {
        v.reset(CFNumberCreate(nullptr, kCFNumberDoubleType, d));
    } else {
        // release hands over the only reference, so the string is not freed twice. An alternative
        // added to DefaultsValue without its own branch would throw here.
        v.reset(cfString(std::get<std::string>(value)).release());
    }
    CFPreferencesSetAppValue(k.get(), v.get(), app.get());
}
