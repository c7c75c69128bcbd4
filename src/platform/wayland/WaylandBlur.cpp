#include "platform/wayland/WaylandBlur.h"

#include <QEvent>
#include <QWidget>

#include "platform/wayland/WaylandInput.h"
#include "qwayland-blur.h"

// The compositor's org_kde_kwin_blur_manager global, bound when it offers one.
class WaylandBlurManager : public QWaylandClientExtensionTemplate<WaylandBlurManager>,
                           public QtWayland::org_kde_kwin_blur_manager {
public:
    WaylandBlurManager() : QWaylandClientExtensionTemplate(1) { initialize(); }
    ~WaylandBlurManager() override {
        if (isInitialized()) org_kde_kwin_blur_manager_destroy(object());
    }
};

namespace {
// One surface's blur; released with it (the request destroys the object).
class SurfaceBlur : public QtWayland::org_kde_kwin_blur {
public:
    using QtWayland::org_kde_kwin_blur::org_kde_kwin_blur;
    ~SurfaceBlur() override {
        if (object()) release();
    }
};
}  // namespace

WaylandBlur::WaylandBlur(QWidget* window)
    : QObject(window), window_(window), manager_(std::make_unique<WaylandBlurManager>()),
      input_(std::make_unique<WaylandInput>()) {
    window->installEventFilter(this);
}

WaylandBlur::~WaylandBlur() = default;

bool WaylandBlur::offered() const { return manager_->isActive() && manager_->isInitialized(); }

bool WaylandBlur::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::WindowActivate) askForFocusedSurface();
    return false;
}

void WaylandBlur::askForFocusedSurface() {
    ::wl_surface* surface = input_->keyboardSurface();
    if (!offered() || !surface) return;
    // A shown window may have a new surface: the former one's blur goes first.
    blur_.reset();
    blur_ = std::make_unique<SurfaceBlur>(manager_->create(surface));
    blur_->set_region(nullptr);  // the whole surface
    blur_->commit();
    window_->update();  // the surface's next commit applies it
}
