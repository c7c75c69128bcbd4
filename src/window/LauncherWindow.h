#pragma once
// The launcher's panel: one frameless, full-screen window above the others
// (translucent over a compositing manager, else opaque), hosting the root
// view in a graphics scene.
#include <QGraphicsScene>
#include <QGraphicsView>

#include "views/LauncherRootView.h"

class LauncherWindow : public QGraphicsView {
    Q_OBJECT
public:
    LauncherWindow(LauncherStore& store, const QRect& contentRect);
    LauncherRootView* rootView() const { return root_; }
    // Places the panel over a screen's whole frame and lays the views out for it.
    void cover(const QRect& frame);
    // Makes the native window and its backing picture at the panel's size, its
    // pages backed now: called while hidden, it spares the first paint after a
    // start the page faults of a fresh full-screen picture.
    void prepareBackingStore();

signals:
    // The panel stopped being the key window (another window was activated).
    void resignedKey();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void drawBackground(QPainter* p, const QRectF& rect) override;

private:
    QGraphicsScene scene_;
    LauncherRootView* root_;
};
