#pragma once
// KWin's blur behind a translucent Wayland window (org_kde_kwin_blur, from
// plasma-wayland-protocols): the compositor blurs what lies behind the
// surface, and the launcher's veil is drawn over it as elsewhere. Other
// compositors do not offer the global: nothing is asked of them.
#include <QObject>
#include <memory>

class QWidget;
class WaylandInput;
class WaylandBlurManager;
namespace QtWayland {
class org_kde_kwin_blur;
}

class WaylandBlur : public QObject {
public:
    // Watches window: each time it takes the keyboard, its surface (the one
    // with the keyboard on the launcher's own seat binding: Qt's public
    // interface gives out no surface) is asked to be blurred behind, whole.
    explicit WaylandBlur(QWidget* window);
    ~WaylandBlur() override;
    // The compositor offers the blur global.
    bool offered() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void askForFocusedSurface();
    QWidget* window_;
    std::unique_ptr<WaylandBlurManager> manager_;
    std::unique_ptr<WaylandInput> input_;
    std::unique_ptr<QtWayland::org_kde_kwin_blur> blur_;
};
