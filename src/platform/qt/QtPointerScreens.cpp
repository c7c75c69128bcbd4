#include "platform/qt/QtPointerScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_MACOS
#include "platform/mac/MacDock.h"
#endif
#ifdef TILORA_WITH_X11
#include <xcb/xcb.h>

#include "platform/x11/X11Connection.h"
#endif

namespace {
// Qt measures from the top-left of the virtual desktop; the pointer's system
// starts at the primary screen's bottom-left.
ScreenRect fromQt(const QRect& r, const QRect& primary) {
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
    const QRect frame = primary ? primary->geometry() : QRect();
    const QPoint p = QCursor::pos() - frame.topLeft();
    return flippedToBottomLeft(ScreenPoint{double(p.x()), double(p.y())}, frame.height());
#endif
}

std::vector<ScreenRect> qtscreens::screens() {
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return {};
    const QRect primaryFrame = primary->geometry();
    std::vector<ScreenRect> out{fromQt(primaryFrame, primaryFrame)};
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary) out.push_back(fromQt(screen->geometry(), primaryFrame));
    return out;
}

// What a sample needs of the screens: their frames as the watcher takes them,
// and for the X pointer, how Qt maps native pixels to its own coordinates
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
            const double ratio = s->devicePixelRatio() > 0 ? s->devicePixelRatio() : 1.0;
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
        const Native* screen = &natives.front();
        for (const Native& n : natives)
            if (n.native.contains(p)) {
                screen = &n;
                break;
            }
        const QPoint logical = screen->ratio == 1.0 ? p : (p - screen->origin) / screen->ratio + screen->origin;
        const QPoint fromPrimary = logical - primary.topLeft();
        return flippedToBottomLeft(ScreenPoint{double(fromPrimary.x()), double(fromPrimary.y())}, primary.height());
    }
};

#ifdef TILORA_WITH_X11
struct QtPointerScreens::X11Pointer {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;

    ~X11Pointer() { close(); }
    void close() {
        if (connection) xcb_disconnect(connection);
        connection = nullptr;
    }

    // A connection of our own to the server Qt is connected to. That it is the
    // same server (Qt may have been given -display) is checked with an atom
    // made on Qt's connection and looked up on ours.
    void open() {
        xcb_connection_t* qt = x11::qtConnection();
        if (!qt) return;
        int screen = 0;
        connection = x11::connectPrivately(nullptr, &screen);
        if (!connection) return;
        static const char probe[] = "_TILORA_HOT_CORNER";
        const xcb_atom_t made = x11::atom(qt, probe);
        if (made == XCB_ATOM_NONE || x11::atom(connection, probe, true) != made) return close();
        // Qt's pointer is relative to its default screen's root: so is ours.
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
        if (!it.rem) return close();
        root = it.data->root;
    }
};
#else
struct QtPointerScreens::X11Pointer {};
#endif

QtPointerScreens::QtPointerScreens() { watchScreens(); }

QtPointerScreens::~QtPointerScreens() = default;

void QtPointerScreens::watchScreens() {
    if (!qGuiApp) return;
    auto forget = [this] { screens_.reset(); };
    auto watch = [this, forget](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, &context_, forget);
        QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, &context_, forget);
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, &context_, [forget, watch](QScreen* screen) {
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

std::optional<ScreenPoint> QtPointerScreens::x11Pointer() const {
#ifdef TILORA_WITH_X11
    if (!x11_) {
        x11_ = std::make_unique<X11Pointer>();
        x11_->open();
    }
    xcb_connection_t* c = x11_->connection;
    if (!c) return std::nullopt;
    xcb_generic_error_t* error = nullptr;
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, x11_->root), &error);
    std::free(error);
    if (!reply) {
        // The connection broke: Qt's from now on.
        if (xcb_connection_has_error(c)) x11_->close();
        return std::nullopt;
    }
    // On another X screen than Qt's default one, Qt knows better.
    const bool sameScreen = reply->same_screen;
    const QPoint native(reply->root_x, reply->root_y);
    std::free(reply);
    if (!sameScreen) return std::nullopt;
    if (!screens_) screens_ = std::make_unique<Screens>();
    return screens_->fromNative(native);
#else
    return std::nullopt;
#endif
}

ScreenPoint QtPointerScreens::pointer() const {
    if (auto p = x11Pointer()) return *p;
    return qtscreens::pointer();
}
