#pragma once
// The layout file: the custom arrangement, the hidden applications and the
// favourites, as pretty-printed JSON.
#include <cstdint>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "model/LaunchItem.h"

struct SavedLayout {
    std::vector<LaunchItem> items;
    std::vector<std::string> hidden;     // as read; written sorted
    std::vector<std::string> favorites;  // as read (duplicates included)
};

// The written form: two-space indentation, " : " between name and value,
// "/" escaped as "\/", "hidden" sorted by code point.
std::string encodeLayout(const std::vector<LaunchItem>& items, const std::set<std::string>& hidden,
                         const std::vector<std::string>& favorites);

struct LayoutDecodeError {
    std::string message;
};

// Accepts any white space and member order, "/" or "\/"; rejects the whole
// file on any error. Unknown members are ignored. Of a run of consecutive
// blanks in "items", only the first longestBlankRun are kept: the rest are
// checked as they are read and dropped at once, so a file of a great many
// blanks costs no more memory than what is kept.
std::variant<SavedLayout, LayoutDecodeError> decodeLayout(const std::string& json,
                                                          std::size_t longestBlankRun = SIZE_MAX);

// Files larger than this are not read as layouts. A layout written for 100,000 entries is about 12 MB; a file of more is
// refused whole (kept aside) rather than read for seconds at a start.
inline constexpr std::size_t maxLayoutFileBytes = 16 * 1024 * 1024;
