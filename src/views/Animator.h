#pragma once
// The one animator of the interface. It runs ease-out and spring curves,
// keyed by target and channel: starting an animation on a channel replaces
// the one running there. A change without a curve jumps. The frame timer
// runs only while something moves.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>

#include "store/Animation.h"

enum class Channel { position, opacity, scale, selection, merge, highlight, pageOffset, appear, gapHover, outline };

class Animator : public QObject {
    Q_OBJECT
public:
    using Step = std::function<void(double progress)>;

    Animator();

    // Progress of a curve after t seconds: 0 at the start, 1 at rest (a
    // spring may overshoot on the way).
    static double progress(const Animation& curve, double t);
    // How long the curve runs until it is at rest.
    static double settleTime(const Animation& curve);

    // The time between two frames of an animation.
    static constexpr double frameInterval = 1.0 / 60;

    // Calls step with the curve's progress on every frame until it ends with
    // step(1). Without a curve, step(1) at once. The first step is taken at
    // once, one frame into the curve: the next frame drawn is on screen about
    // a frame from now, and a change never costs a frame that shows nothing new.
    void animate(QObject* target, Channel channel, const std::optional<Animation>& curve, Step step);
    void cancel(QObject* target, Channel channel);
    bool isRunning(QObject* target, Channel channel) const;
    std::size_t runningCount() const { return running_.size(); }
    // Brings every running animation to its end at once (settled follows).
    void finishAll();

signals:
    // After the frame in which the last running animation ended. A signal, so
    // that every window's controller hears it (a slot of one would be taken
    // over by the next).
    void settled();

private:
    struct Running {
        QPointer<QObject> target;
        Animation curve;
        double start;
        double settle;
        Step step;
    };
    void tick();
    double now() const { return clock_.nsecsElapsed() / 1e9; }

    QElapsedTimer clock_;
    QTimer timer_;
    std::map<std::pair<QObject*, Channel>, Running> running_;
};

// Linear interpolation helper for the steps.
inline double lerp(double a, double b, double t) { return a + (b - a) * t; }
