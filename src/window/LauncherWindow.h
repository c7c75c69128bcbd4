#pragma once
// The launcher's panel: one frameless, full-screen window above the others
// (translucent over a compositing manager, else opaque), hosting the root
// view in a graphics scene.
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QSize>
#include <functional>

#include "platform/WindowHints.h"
#include "platform/Workers.h"
#include "views/LauncherRootView.h"

class LauncherWindow : public QGraphicsView {
    Q_OBJECT
public:
    // `hints`: the desktop's window hints (they outlive the window).
    // `composited`: whether a compositing manager runs (the hints ask the
    // server). `nativeWindowMade`, if any, is called once the native window and
    // its backing picture exist at the content's size, before the views are
    // made: the last of the panel's round trips to the server is behind it.
    // `searchFieldAtShow`: the search field's native window is made at the
    // first show, not with the views (its round trips would wait for a grab
    // the server is making meanwhile).
    LauncherWindow(LauncherStore& store, ViewServices services, WindowHints& hints, const QRect& contentRect,
                   bool composited,
                   const std::function<void()>& nativeWindowMade = {}, bool searchFieldAtShow = false);
    ~LauncherWindow() override;
    LauncherRootView* rootView() const { return root_; }
    // Places the panel over a screen's whole frame and lays the views out for
    // it. Where the desktop sizes the window itself (Wayland), the frame is a
    // first guess: the views follow the size the desktop then gives.
    void cover(const QRect& frame);
    // Puts the panel on screen over `screen`: an ordinary map where the panel
    // places itself (X11), a full-screen window on that output where the
    // desktop places windows (Wayland, XWayland), so that it lies above panels.
    void present(QScreen* screen);
    // The size the views are laid out for.
    QSize laidOutSize() const { return laidOut_; }
    // Makes the native window and its backing picture at the panel's size
    // while hidden, and has a worker thread touch the new picture's pages
    // (showing waits for it): the first paint after a start then meets none
    // of the page faults of a fresh full-screen picture. Nothing when the
    // picture already has that size, nor on systems other than X11 and
    // offscreen (Wayland makes its picture only at the first paint).
    void prepareBackingStore();

signals:
    // The panel stopped being the key window (another window was activated).
    void resignedKey();
    // A frame was painted (emitted at the end of each paint).
    void framePainted();
    // The desktop gave the panel another size than it covered: the views are
    // laid out for it already; the grid's measures must follow.
    void resizedByDesktop(QSize size);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void drawBackground(QPainter* p, const QRectF& rect) override;

private:
    // Done with the backing picture's pages being touched, if they are.
    void awaitTouchedPages();
    void layOut(QSize size);
    QGraphicsScene scene_;
    Workers& workers_;
    WindowHints& hints_;
    Background<void> touchingPages_;
    LauncherRootView* root_ = nullptr;
    QSize laidOut_;
};
