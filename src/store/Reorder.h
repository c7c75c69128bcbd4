#pragma once
// Pure list operations of the drag engine, over entries that have a key:
// top-level items (keyed by their item key) or favourites (keyed by themselves).
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace reorder {

// Moves the group's entries to the target's place: a group that starts before
// the target lands right after it, one that starts after it right before it;
// the group closes up in its old order. Unknown target or group: unchanged.
template <class T, class KeyOf>
std::vector<T> movingGroup(const std::vector<T>& list, const std::vector<std::string>& group,
                           const std::string& target, KeyOf keyOf) {
    if (list.empty() || std::find(group.begin(), group.end(), target) != group.end()) return list;
    std::unordered_set<std::string> members(group.begin(), group.end());
    std::optional<std::size_t> first, t;
    std::vector<T> moved, rest;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string key = keyOf(list[i]);
        if (members.contains(key)) {
            if (!first) first = i;
            moved.push_back(list[i]);
        } else {
            if (!t && key == target) t = i;
            rest.push_back(list[i]);
        }
    }
    if (!first || !t) return list;
    auto u = static_cast<std::size_t>(
        std::find_if(rest.begin(), rest.end(), [&](const T& e) { return keyOf(e) == target; }) - rest.begin());
    auto at = rest.begin() + static_cast<std::ptrdiff_t>(*first < *t ? u + 1 : u);
    rest.insert(at, moved.begin(), moved.end());
    return rest;
}

// Takes the entries named by keys out of the list, leaving a new gap in each
// place (so indexes stay valid). Returns the taken entries in list order.
template <class T, class KeyOf, class MakeGap>
std::vector<T> takeLeavingGaps(std::vector<T>& list, const std::unordered_set<std::string>& keys, KeyOf keyOf,
                               MakeGap makeGap) {
    std::vector<T> moved;
    for (auto& entry : list) {
        if (keys.contains(keyOf(entry))) {
            moved.push_back(std::move(entry));
            entry = makeGap();
        }
    }
    return moved;
}

// Pours the group into the run of gaps starting at g; pushes the rest on
// only when the run is too short.
template <class T, class KeyOf, class IsGap, class MakeGap>
std::vector<T> fillGapWithGroup(std::vector<T> list, const std::unordered_set<std::string>& keys, std::size_t g,
                                KeyOf keyOf, IsGap isGap, MakeGap makeGap) {
    std::vector<T> moved = takeLeavingGaps(list, keys, keyOf, makeGap);
    std::size_t position = g;
    for (auto& entry : moved) {
        if (position < list.size() && isGap(list[position]))
            list[position] = std::move(entry);
        else
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(position, list.size())), std::move(entry));
        ++position;
    }
    return list;
}

// Places the group at shown position target, with gaps filling the cells
// between the last shown entry (n entries are shown) and it.
template <class T, class KeyOf, class MakeGap>
std::vector<T> placeGroupAtCell(std::vector<T> list, const std::unordered_set<std::string>& keys, std::size_t target,
                                std::size_t n, KeyOf keyOf, MakeGap makeGap) {
    std::vector<T> moved = takeLeavingGaps(list, keys, keyOf, makeGap);
    for (std::size_t i = n; i < target; ++i) list.push_back(makeGap());
    for (auto& entry : moved) list.push_back(std::move(entry));
    return list;
}

}  // namespace reorder
