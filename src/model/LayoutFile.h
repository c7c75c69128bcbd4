#pragma once
// The layout file: the custom arrangement, the hidden applications and the
// favourites, as pretty-printed JSON.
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
// file on any error. Unknown members are ignored.
std::variant<SavedLayout, LayoutDecodeError> decodeLayout(const std::string& json);

// Files larger than this are not read as layouts.
inline constexpr std::size_t maxLayoutFileBytes = 64 * 1024 * 1024;
