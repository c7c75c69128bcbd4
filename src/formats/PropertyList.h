#pragma once
// Property lists in their XML and binary ("bplist00") forms, read by our own
// bounded parsers: every byte sequence gives either a value or nothing, with
// no read outside the input, no unbounded recursion and no unbounded output.
// A string that cannot be read (invalid UTF-8, a lone UTF-16 surrogate, a NUL
// character) or a value of a kind we do not keep (UIDs) is left out of its
// dictionary or array, as if absent.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plist {

struct Value;
using Array = std::vector<Value>;
using Dict = std::map<std::string, Value, std::less<>>;

// Seconds since 2001-01-01 00:00:00 UTC, as the format stores dates.
// Seconds between 1970-01-01 and 2001-01-01, the epoch of property-list dates.
inline constexpr double secondsFrom1970To2001 = 978307200.0;

struct Date {
    double seconds = 0;
    bool operator==(const Date&) const = default;
};
struct Data {
    std::string bytes;
    bool operator==(const Data&) const = default;
};

struct Value {
    std::variant<bool, std::int64_t, double, std::string, Date, Data, Array, Dict> v;

    bool isDict() const { return std::holds_alternative<Dict>(v); }
    const Dict* dict() const { return std::get_if<Dict>(&v); }
    const Array* array() const { return std::get_if<Array>(&v); }
    const std::string* string() const { return std::get_if<std::string>(&v); }
    bool operator==(const Value&) const = default;
};

// Limits on what a parse may produce; past them the whole input is refused.
inline constexpr int maxDepth = 256;
inline constexpr std::size_t maxValues = 1'000'000;

// Either form, told by the first bytes.
std::optional<Value> parse(std::string_view bytes);
std::optional<Value> parseXml(std::string_view bytes);
std::optional<Value> parseBinary(std::string_view bytes);

// The value of key in a dictionary value; nothing when value is not a
// dictionary or has no such key.
const Value* lookup(const Value& dict, std::string_view key);
// The string value of key; nothing when absent or not a string.
std::optional<std::string> stringValue(const Value& dict, std::string_view key);

// The XML form of a value (for writing settings).
std::string toXml(const Value& value);

}  // namespace plist
