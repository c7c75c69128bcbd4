/*
 * Works out where one key press takes the focus ring, from page sizes and the column count alone:
 * the starting place is made valid first, then the key's case picks a destination or stays put
 * with `edge` set.
 */
#include "store/GridRing.h"

#include <algorithm>

RingStep stepRing(const std::vector<int>& pageSizes, int columns, RingPlace at, RingKey key) {
    const int pages = static_cast<int>(pageSizes.size());
    // A page number outside the list counts as an empty page, so the cases below can ask about
    // page -1 or one past the last.
    const auto sizeOf = [&](int page) { return page >= 0 && page < pages ? pageSizes[static_cast<std::size_t>(page)] : 0; };
    const int n = sizeOf(at.page);
    if (n == 0) return {at, true};
    at.index = std::clamp(at.index, 0, n - 1);
    const int row = std::max(1, columns);
    const auto moved = [&](RingPlace to) { return RingStep{to, to == at}; };
    const auto stay = [&] { return RingStep{at, true}; };
    switch (key) {
    case RingKey::left:
        if (at.index > 0) return moved({at.page, at.index - 1});
        if (sizeOf(at.page - 1) > 0) return moved({at.page - 1, sizeOf(at.page - 1) - 1});
        return stay();
    case RingKey::right:
        if (at.index < n - 1) return moved({at.page, at.index + 1});
        if (sizeOf(at.page + 1) > 0) return moved({at.page + 1, 0});
        return stay();
    case RingKey::up: return at.index - row >= 0 ? moved({at.page, at.index - row}) : stay();
    // A short last row has no tile below: with 7 columns and 10 tiles, Down from index 5 would
    // need 12, so the ring stays.
    case RingKey::down: return at.index + row < n ? moved({at.page, at.index + row}) : stay();
    case RingKey::home: return moved({at.page, 0});
    case RingKey::end: return moved({at.page, n - 1});
    case RingKey::pageUp:
    case RingKey::pageDown: {
        const int page = at.page + (key == RingKey::pageUp ? -1 : 1);
        if (sizeOf(page) == 0) return stay();
        return moved({page, std::min(at.index, sizeOf(page) - 1)});
    }
    }
    return stay();
}
