/*
 * Remembers the provider's answer for each path, with an empty IconImage standing for none, so
 * icon never returns null and a failed lookup is not repeated until pruned.
 */
#include "model/IconCache.h"

std::shared_ptr<const IconImage> IconCache::icon(const std::string& path) {
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    auto image = provider_ ? provider_(path) : nullptr;
    if (!image) image = std::make_shared<IconImage>();
    cache_.emplace(path, image);
    return image;
}

void IconCache::prune(const std::function<bool(const std::string&)>& keep) {
    std::erase_if(cache_, [&](const auto& entry) { return !keep(entry.first); });
    ++generation_;
}
