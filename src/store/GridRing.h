#pragma once
// How the keyboard's focus ring moves over the grid's tiles: the arrows,
// Home and End within a page, Page Up and Page Down between pages. Plain
// rules over page sizes; the store applies them to what the grid shows.
#include <vector>

enum class RingKey { left, right, up, down, home, end, pageUp, pageDown };

struct RingPlace {
    int page = 0;
    int index = 0;  // the tile's cell on its page, in reading order
    friend bool operator==(const RingPlace&, const RingPlace&) = default;
};

struct RingStep {
    RingPlace place;
    // The ring could not move (the grid's edge, or already where the key
    // goes): it stays at `place`, and the user is told.
    bool edge = false;
};

// pageSizes: how many tiles each page holds (an open folder is one page);
// columns: tiles per row. Left and Right go on to the previous page's last
// tile and the next page's first; Up and Down stay on their page; Page Up
// and Page Down keep the cell, or take the last tile of a shorter page. A
// page without tiles is never turned to.
RingStep stepRing(const std::vector<int>& pageSizes, int columns, RingPlace at, RingKey key);
