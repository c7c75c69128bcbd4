/*
 * Turns loosely typed stored values into the type a caller asks for. Each reader fetches the value
 * once through the virtual object() and tries the variant's alternatives in turn, so a domain
 * supplies only storage.
 */
#include "platform/Defaults.h"

#include <cmath>

#include <algorithm>
#include <cctype>
#include <cstdlib>

bool Defaults::boolForKey(const std::string& key) const {
    auto v = object(key);
    if (!v) return false;
    if (auto b = std::get_if<bool>(&*v)) return *b;
    if (auto i = std::get_if<std::int64_t>(&*v)) return *i != 0;
    if (auto d = std::get_if<double>(&*v)) return *d != 0;
    // The other three alternatives are ruled out by now, so this get cannot throw.
    std::string s = std::get<std::string>(*v);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s == "yes" || s == "true" || s == "1";
}

std::optional<std::string> Defaults::stringForKey(const std::string& key) const {
    auto v = object(key);
    if (!v) return std::nullopt;
    if (auto s = std::get_if<std::string>(&*v)) return *s;
    return std::nullopt;
}

std::int64_t Defaults::integerForKey(const std::string& key) const {
    auto v = object(key);
    if (!v) return 0;
    if (auto b = std::get_if<bool>(&*v)) return *b ? 1 : 0;
    if (auto i = std::get_if<std::int64_t>(&*v)) return *i;
    if (auto d = std::get_if<double>(&*v)) {
        // Truncated toward zero; a real no 64-bit integer can hold (NaN, 1e300) gives 0.
        if (!(std::abs(*d) < 9.2e18)) return 0;
        // The range check must come first, as converting an out-of-range double is undefined; -2.7
        // gives -2.
        return static_cast<std::int64_t>(*d);
    }
    const std::string& s = std::get<std::string>(*v);
    char* end = nullptr;
    // A leading number is enough: "12abc" gives 12, "abc" gives 0, and an overflowing number is
    // clamped to the nearest limit.
    long long n = std::strtoll(s.c_str(), &end, 10);
    return end && end != s.c_str() ? n : 0;
}

std::optional<DefaultsValue> MemoryDefaults::object(const std::string& key) const {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

void MemoryDefaults::setObject(const std::string& key, const DefaultsValue& value) {
    values[key] = value;
    // Counts every call, even one that stores an equal value.
    ++writes;
}
