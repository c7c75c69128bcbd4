/*
 * Turns Qt's pointer and screen positions, measured from the top-left with y down, into
 * coordinates that start at the primary screen's bottom-left with y up. The free functions ask Qt
 * on each call. The class keeps one snapshot of the screens, built on first need and shared by
 * screens() and fromNative(); signals from Qt discard it when the layout changes.
 */
#include "platform/qt/QtPointerScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#ifdef Q_OS_MACOS
#include "platform/mac/MacDock.h"
#endif

namespace {
// Qt measures from the top-left of the virtual desktop; the pointer's system
// starts at the primary screen's bottom-left.
ScreenRect fromQt(const QRect& r, const QRect& primary) {
    // With a 1920x1080 primary at the origin, a 1280x720 screen at (1920, 0) gets its bottom-left
    // corner at (1920, 360), as 1080 - 0 - 720 = 360.
    return flippedToBottomLeft(ScreenRect{double(r.x() - primary.x()), double(r.y() - primary.y()),
                                          double(r.width()), double(r.height())},
                               primary.height());
}
}  // namespace

ScreenPoint qtscreens::pointer() {
#ifdef Q_OS_MACOS
    return macdock::pointerLocation();
#else
    QScreen* primary = QGuiApplication::primaryScreen();
    // Without a primary screen the frame is empty, so nothing is subtracted and the height is 0.
    const QRect frame = primary ? primary->geometry() : QRect();
    const QPoint p = QCursor::pos() - frame.topLeft();
    return flippedToBottomLeft(ScreenPoint{double(p.x()), double(p.y())}, frame.height());
#endif
}

std::vector<ScreenRect> qtscreens::screens() {
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return {};
    const QRect primaryFrame = primary->geometry();
    // The primary goes in first because Qt's own list is not relied on for that order.
    std::vector<ScreenRect> out{fromQt(primaryFrame, primaryFrame)};
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary) out.push_back(fromQt(screen->geometry(), primaryFrame));
    return out;
}

// What a sample needs of the screens: their frames as the watcher takes them,
// and for a system's own pointer query, how Qt maps native pixels to its own coordinates
// (a screen keeps its native top-left; its size is divided by its ratio).
struct QtPointerScreens::Screens {
    struct Native {
        QRect native;
        QPoint origin;
        double ratio;
    };
    std::vector<ScreenRect> frames;
    std::vector<Native> natives;  // the primary first
    QRect primary;

    Screens() : frames(qtscreens::screens()) {
        QScreen* first = QGuiApplication::primaryScreen();
        if (!first) return;
        primary = first->geometry();
        auto add = [this](QScreen* s) {
            const QRect g = s->geometry();
            // Guards the division in fromNative against a ratio of zero.
            const double ratio = s->devicePixelRatio() > 0 ? s->devicePixelRatio() : 1.0;
            // A screen of 1920x1080 at ratio 2 covers 3840x2160 native pixels from the same
            // top-left.
            natives.push_back({QRect(g.topLeft(), g.size() * ratio), g.topLeft(), ratio});
        };
        add(first);
        for (QScreen* s : QGuiApplication::screens())
            if (s != first) add(s);
    }

    // A native position in the pointer's coordinates, as qtscreens::pointer()
    // converts Qt's.
    ScreenPoint fromNative(QPoint p) const {
        if (natives.empty()) return {double(p.x()), double(p.y())};
        // A position outside all native frames is converted as if it were on the primary.
        const Native* screen = &natives.front();
        for (const Native& n : natives)
            if (n.native.contains(p)) {
                screen = &n;
                break;
            }
        // Only the distance from the screen's corner is scaled. At origin (1920, 0) and ratio 2,
        // native (2920, 400) becomes (1000, 400) / 2 + (1920, 0) = (2420, 200).
        const QPoint logical = screen->ratio == 1.0 ? p : (p - screen->origin) / screen->ratio + screen->origin;
        const QPoint fromPrimary = logical - primary.topLeft();
        return flippedToBottomLeft(ScreenPoint{double(fromPrimary.x()), double(fromPrimary.y())}, primary.height());
    }
};

QtPointerScreens::QtPointerScreens() { watchScreens(); }

QtPointerScreens::~QtPointerScreens() = default;

void QtPointerScreens::watchScreens() {
    if (!qGuiApp) return;
    // Only drops the snapshot; the next query rebuilds it, so a burst of signals costs one
    // rebuild.
    auto forget = [this] { screens_.reset(); };
    auto watch = [this, forget](QScreen* screen) {
        // With context_ as receiver, these connections end when this object is destroyed.
        QObject::connect(screen, &QScreen::geometryChanged, &context_, forget);
        QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, &context_, forget);
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, &context_, [forget, watch](QScreen* screen) {
        // A screen plugged in later needs its own connections, or its changes would go unnoticed.
        watch(screen);
        forget();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, &context_, forget);
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, &context_, forget);
}

std::vector<ScreenRect> QtPointerScreens::screens() const {
    if (!screens_) screens_ = std::make_unique<Screens>();
    return screens_->frames;
}

ScreenPoint QtPointerScreens::fromNative(QPoint native) const {
    if (!screens_) screens_ = std::make_unique<Screens>();
    return screens_->fromNative(native);
}

ScreenPoint QtPointerScreens::pointer() const { return qtscreens::pointer(); }
