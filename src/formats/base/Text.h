#pragma once
// Text services: the file browser's localised comparison (user's locale,
// case-insensitive, digit runs as numbers), search folding (case,
// diacritics, width, hiragana and katakana; no locale) and localisation of interface texts.
#include <string>
#include <string_view>

namespace text {
// Negative, zero or positive, like strcmp.
int localizedStandardCompare(std::string_view a, std::string_view b);
// A byte string whose plain ordering equals localizedStandardCompare.
std::string sortKey(std::string_view s);
std::string foldForSearch(std::string_view s);
// Interface texts use the Japanese text as key and default: the user's
// translation table's entry for it, else the text itself (formats/base/Translations.h).
std::string localized(std::string_view japanese);
// Marks a text kept in a table for the translation tables; it is looked up
// with localized() where it is shown.
constexpr const char* translatable(const char* japanese) { return japanese; }
// A text with its "%1" (the first one) replaced by value, as a translated
// pattern places it.
inline std::string filledIn(std::string pattern, std::string_view value) {
    if (const auto at = pattern.find("%1"); at != std::string::npos) pattern.replace(at, 2, value);
    return pattern;
}
// A text with its "%1" and "%2" replaced by first and second, in one pass (a
// value's own "%2" stays as it is).
inline std::string filledIn(std::string_view pattern, std::string_view first, std::string_view second) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
            out += pattern[++i] == '1' ? first : second;
        } else {
            out += pattern[i];
        }
    }
    return out;
}
// These two are in Utf8.cpp, which needs none of ICU's libraries (the tilora command uses it).
bool isValidUtf8(std::string_view s);
// s with each byte sequence that is not UTF-8 replaced by U+FFFD.
std::string replacingInvalidUtf8(std::string_view s);
}  // namespace text
