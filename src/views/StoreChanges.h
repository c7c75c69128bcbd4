#pragma once
// What a view is told on each drawing pass: the store's changes since the last one.
#include <initializer_list>
#include <map>
#include <optional>

#include "store/Animation.h"
#include "store/Published.h"

// The fields the store announced since the last pass, each with the curve
// of the transaction it changed in (the last one wins).
struct StoreChanges {
    std::map<StoreField, std::optional<Animation>> fields;
    bool everything = false;  // first pass, or a new geometry: all is new, nothing animates

    bool has(StoreField f) const { return everything || fields.contains(f); }
    bool any(std::initializer_list<StoreField> fs) const {
        for (StoreField f : fs)
            if (has(f)) return true;
        return false;
    }
    // The curve of the first of these fields that changed inside an animation.
    std::optional<Animation> curve(std::initializer_list<StoreField> fs) const {
        if (everything) return std::nullopt;
        for (StoreField f : fs)
            if (auto it = fields.find(f); it != fields.end() && it->second) return it->second;
        return std::nullopt;
    }
};
