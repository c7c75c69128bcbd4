#pragma once
// The workers of tests: each job runs on the calling thread, at once, or,
// when holding, when the test calls runHeld().
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/Workers.h"

class InlineWorkers final : public Workers {
public:
    explicit InlineWorkers(bool hold = false) : hold_(hold) {}
    void start(std::function<void()> job) override {
        if (hold_)
            held_.push_back(std::move(job));
        else
            job();
    }
    // Runs the held jobs in the order they came (and those they start).
    void runHeld() {
        while (!held_.empty()) {
            auto job = std::move(held_.front());
            held_.erase(held_.begin());
            job();
        }
    }
    std::size_t heldCount() const { return held_.size(); }

private:
    bool hold_;
    std::vector<std::function<void()>> held_;
};
