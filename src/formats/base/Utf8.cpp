/*
 * Both functions walk the bytes with U8_NEXT, which moves the index past one character or one
 * ill-formed sequence and gives a negative value for the latter.
 */
#include "formats/base/Text.h"

#include <unicode/utf8.h>  // macros only: no ICU library is linked for them

#include <cstdint>

namespace text {

bool isValidUtf8(std::string_view s) {
    int32_t i = 0, n = static_cast<int32_t>(s.size());
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    while (i < n) {
        UChar32 c;
        U8_NEXT(p, i, n, c);
        if (c < 0) return false;
    }
    return true;
}

std::string replacingInvalidUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    int32_t i = 0, n = static_cast<int32_t>(s.size());
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    while (i < n) {
        // U8_NEXT moves i, so the start is kept to copy valid bytes unchanged; in "a\xFFb" only
        // the middle byte is replaced.
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(p, i, n, c);
        if (c < 0)
            out.append({'\xEF', '\xBF', '\xBD'});  // U+FFFD
        else
            out.append(s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
    return out;
}

}  // namespace text
