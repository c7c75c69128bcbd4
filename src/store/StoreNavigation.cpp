// Keys and the scroll wheel: pages, the search highlight, Return, Escape.
#include <cmath>

#include "store/LauncherStore.h"

bool LauncherStore::handleKeyDown(const KeyEvent& event) {
    const auto results = searchResults();
    const int n = static_cast<int>(results.size());
    switch (event.keyCode) {
    case keycode::returnKey:
    case keycode::enter:
        if (openFolderID_->has_value() || !isSearching()) return false;
        if (selection_ >= 0 && selection_ < n) launch(results[static_cast<std::size_t>(selection_.get())].path);
        return true;
    case keycode::escape:
        if (openFolderID_->has_value()) {
            closeFolder();
        } else if (!query_->empty()) {
            query_ = std::string();
        } else if (!selected_->empty()) {
            withAnimation(curves::selectionClear, [&] { clearSelection(); });
        } else {
            dismiss();
        }
        return true;
    case keycode::left:
    case keycode::right:
    case keycode::down:
    case keycode::up: {
        if (openFolderID_->has_value()) return false;
        if (isSearching()) {
            if (n == 0) return true;
            const int columns = metrics_->columns;
            int d = event.keyCode == keycode::left    ? -1
                    : event.keyCode == keycode::right ? 1
                    : event.keyCode == keycode::down  ? columns
                                                      : -columns;
            selection_ = std::clamp(selection_ + d, 0, n - 1);
            return true;
        }
        if (event.keyCode == keycode::left || event.keyCode == keycode::right) {
            int step = event.keyCode == keycode::left ? -1 : 1;
            withAnimation(pageFlipAnimation, [&] { movePage(step); });
            return true;
        }
        return false;
    }
    default: return false;
    }
}

void LauncherStore::handleScrollWheel(const ScrollEvent& event) {
    if (openFolderID_->has_value() || isSearching()) return;
    if (event.momentumPhase != scrollphase::none) return;
    if (event.phase == scrollphase::none) {
        double v = std::abs(event.deltaX) > std::abs(event.deltaY) ? event.deltaX : event.deltaY;
        if (event.inverted) v = -v;
        if (std::abs(v) <= 0.3) return;
        const double now = env_.scheduler.now();
        if (now - lastWheelFlip_ <= 0.3) return;
        lastWheelFlip_ = now;
        withAnimation(pageFlipAnimation, [&] { movePage(v > 0 ? -1 : 1); });
        return;
    }
    if (event.phase & scrollphase::began) {
        scrollAccumulated_ = 0;
        flippedThisGesture_ = false;
    }
    if (flippedThisGesture_) return;
    double v = std::abs(event.deltaY) <= std::abs(event.deltaX) ? event.deltaX : event.deltaY;
    if (!event.inverted) v = -v;
    scrollAccumulated_ += v;
    if (std::abs(scrollAccumulated_) <= 40) return;
    flippedThisGesture_ = true;
    withAnimation(pageFlipAnimation, [&] { movePage(scrollAccumulated_ > 0 ? -1 : 1); });
}
