#pragma once
// Icons fetched from the platform once per application path, kept in memory
// until a reload finds the application gone.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/Workspace.h"

class IconCache {
public:
    using Provider = std::function<std::shared_ptr<const IconImage>(const std::string& path)>;

    explicit IconCache(Provider provider) : provider_(std::move(provider)) {}

    void setProvider(Provider provider) { provider_ = std::move(provider); }

    std::shared_ptr<const IconImage> icon(const std::string& path);
    // Keeps only the entries whose path passes keep. Called when a reload
    // found applications new, gone or read anew: each call is a new generation.
    void prune(const std::function<bool(const std::string& path)>& keep);
    std::size_t size() const { return cache_.size(); }
    // How many prunes there have been: whoever draws the icons looks them up
    // afresh (their themes too) when it changes.
    std::uint64_t generation() const { return generation_; }

private:
    Provider provider_;
    std::unordered_map<std::string, std::shared_ptr<const IconImage>> cache_;
    std::uint64_t generation_ = 0;
};
