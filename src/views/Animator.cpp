#include "views/Animator.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {
// The standard ease-out: a cubic Bézier with control points (0, 0) and (0.58, 1).
double easeOut(double x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    const double x1 = 0, x2 = 0.58, y1 = 0, y2 = 1;
    auto bez = [](double a, double b, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    // Solve x(t) = x by bisection: monotone, 30 steps are ample.
    double lo = 0, hi = 1, t = x;
    // Each round halves the interval, so 30 leave t within about a billionth.
    for (int i = 0; i < 30; ++i) {
        t = (lo + hi) / 2;
        (bez(x1, x2, t) < x ? lo : hi) = t;
    }
    return bez(y1, y2, t);
}

// A unit-mass spring from 0 to 1 at rest: stiffness (2π/response)², damping
// 4π·dampingFraction/response.
double spring(double response, double zeta, double t) {
    const double w0 = 2 * std::numbers::pi / std::max(response, 1e-3);
    // At a damping fraction of 1 wd would be 0 and the division below would break down, so 1 and
    // above use the critically damped formula.
    if (zeta < 1) {
        const double wd = w0 * std::sqrt(1 - zeta * zeta);
        return 1 - std::exp(-zeta * w0 * t) * (std::cos(wd * t) + zeta * w0 / wd * std::sin(wd * t));
    }
    return 1 - std::exp(-w0 * t) * (1 + w0 * t);
}
}  // namespace

Animator::Animator() {
    clock_.start();
    timer_.setInterval(static_cast<int>(frameInterval * 1000));
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Animator::tick);
}

double Animator::progress(const Animation& curve, double t) {
    if (t >= settleTime(curve)) return 1;
    if (curve.kind == Animation::Kind::easeOut) return curve.duration <= 0 ? 1 : easeOut(t / curve.duration);
    return spring(curve.response, curve.dampingFraction, t);
}

double Animator::settleTime(const Animation& curve) {
    if (curve.kind == Animation::Kind::easeOut) return std::max(0.0, curve.duration);
    // Until the envelope is within 0.1 % of rest.
    const double w0 = 2 * std::numbers::pi / std::max(curve.response, 1e-3);
    // The lower bound keeps the divisor above 0 for an undamped spring; the upper one matches
    // spring, which treats higher values as 1. Response 0.4 with damping 0.8 gives w0 of about
    // 15.7 and a time of about 0.6.
    const double zeta = std::clamp(curve.dampingFraction, 0.05, 1.0);
    return std::log(1000.0 * 2) / (zeta * w0);
}

void Animator::animate(QObject* target, Channel channel, const std::optional<Animation>& curve, Step step) {
    const auto key = std::make_pair(target, channel);
    // The new animation replaces one running on the same channel, which does not get a final step.
    running_.erase(key);
    if (!curve || settleTime(*curve) <= 0) {
        step(1);
        return;
    }
    const double settle = settleTime(*curve);
    if (settle <= frameInterval) {
        step(1);
        return;
    }
    // The start is set one frame back, so the step taken just below already shows movement.
    Running& r = running_[key] = Running{target, *curve, now() - frameInterval, settle, std::move(step)};
    r.step(progress(*curve, frameInterval));
    if (!timer_.isActive()) timer_.start();
}

// The timer is left alone: if this was the last animation, the next tick finds the map empty,
// stops the timer and emits settled.
void Animator::cancel(QObject* target, Channel channel) { running_.erase({target, channel}); }

bool Animator::isRunning(QObject* target, Channel channel) const { return running_.contains({target, channel}); }

void Animator::finishAll() {
    auto all = std::move(running_);
    running_.clear();
    timer_.stop();  // before the steps: one that starts an animation starts it again
    for (auto& [key, r] : all)
        if (r.target) r.step(1);
    // At rest as after the last tick (a step may have started another).
    if (!all.empty() && running_.empty()) emit settled();
}

void Animator::tick() {
    const double t = now();
    // Steps may start or cancel animations: work on a snapshot of the keys.
    std::vector<std::pair<QObject*, Channel>> keys;
    keys.reserve(running_.size());
    for (const auto& [key, r] : running_) keys.push_back(key);
    for (const auto& key : keys) {
        auto it = running_.find(key);
        // A step called earlier in this same tick may have cancelled this one.
        if (it == running_.end()) continue;
        if (!it->second.target) {
            running_.erase(it);
            continue;
        }
        const double elapsed = t - it->second.start;
        if (elapsed >= it->second.settle) {
            // Taken out and erased before the call, so that a final step can start a new animation
            // on the same key without having it erased afterwards.
            Step step = std::move(it->second.step);
            running_.erase(it);
            step(1);
        } else {
            it->second.step(progress(it->second.curve, elapsed));
        }
    }
    // Stopped before settled is emitted: a directly connected slot may start a new animation, and
    // its timer must keep running.
    if (running_.empty()) timer_.stop();
    if (running_.empty()) emit settled();
}
