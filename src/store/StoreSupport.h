#pragma once
// Small helpers shared by the store's operation files.
#include <optional>
#include <string>
#include <vector>

#include "model/LaunchItem.h"

namespace store_support {
// A field for a debug line: its value, or "nil".
inline std::string orNil(const std::optional<std::string>& v) { return v ? *v : "nil"; }
// The path of an "app:" key (the key without its first four characters).
inline std::string pathOfKey(const std::string& key) { return key.size() >= 4 ? key.substr(4) : std::string(); }
inline std::vector<std::string> pathsOfKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> out;
    out.reserve(keys.size());
    for (const auto& k : keys) out.push_back(pathOfKey(k));
    return out;
}
inline std::string itemKey(const LaunchItem& item) { return item.id(); }
}  // namespace store_support
