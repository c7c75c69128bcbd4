#include "window/LauncherWindow.h"

#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include "formats/base/Memory.h"
#include "formats/base/Trace.h"
#include "views/accessibility/Accessibility.h"
#include "views/KeyboardFocus.h"
#include "views/SearchField.h"
#include "views/Symbols.h"

LauncherWindow::LauncherWindow(LauncherStore& store, ViewServices services, WindowHints& hints, const QRect& contentRect,
                               bool composited, const std::function<void()>& nativeWindowMade, bool searchFieldAtShow)
    : workers_(services.workers), hints_(hints) {
    a11y::install();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Over a compositing manager the panel is translucent and fades over the
    // live screen. Without one it is opaque: the X server would otherwise
    // blend it itself, at the cost of a full-screen picture made at every map
    // and blended at every frame; its backdrop (the blurred screen) is then
    // drawn at once, and only what lies on it fades.
    if (composited) setAttribute(Qt::WA_TranslucentBackground);
    // The view fills every pixel of the window itself (drawBackground): no
    // fill of the whole window with its palette before each frame.
    else setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setWindowTitle(QStringLiteral("Tilora"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QGraphicsView { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    // Only what changed is drawn again: a hover or a highlight redraws a few
    // tiles, not the backdrop of the whole screen (a slide, most of the grid
    // area). What the window keeps between frames must then be exact: every
    // item draws within its bounding rectangle.
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    // The backing picture's pages are touched by a worker while the views are made.
    if (nativeWindowMade) {
        setGeometry(contentRect);
        prepareBackingStore();
        nativeWindowMade();
    }
    root_ = new LauncherRootView(store, services, searchFieldAtShow);
    root_->background()->setFadesWithLauncher(composited);
    // Tiles move as a strip; an index would be rebuilt on every frame.
    scene_.setItemIndexMethod(QGraphicsScene::NoIndex);
    scene_.addItem(root_);
    // Covered before the view gets the scene: a scene without a rectangle of
    // its own would measure all its items for one.
    cover(contentRect);
    setScene(&scene_);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    symbols::warmUp();
}

void LauncherWindow::cover(const QRect& frame) {
    setGeometry(frame);
    layOut(frame.size());
}

void LauncherWindow::layOut(QSize size) {
    laidOut_ = size;
    root_->setViewport(size);
    scene_.setSceneRect(QRectF(QPointF(0, 0), size));
}

void LauncherWindow::present(QScreen* screen) {
    if (!hints_.desktopPlacesWindows()) {
        show();
        return;
    }
    // The output is asked for; the compositor may still choose another, or
    // another size: resizeEvent follows what it gives.
    winId();
    if (QWindow* handle = windowHandle(); handle && screen) handle->setScreen(screen);
    showFullScreen();
}

void LauncherWindow::resizeEvent(QResizeEvent* e) {
    QGraphicsView::resizeEvent(e);
    if (!root_ || e->size().isEmpty() || e->size() == laidOut_) return;
    layOut(e->size());
    emit resizedByDesktop(e->size());
}

LauncherWindow::~LauncherWindow() { awaitTouchedPages(); }

void LauncherWindow::awaitTouchedPages() {
    if (touchingPages_.valid()) touchingPages_.get();
}

void LauncherWindow::prepareBackingStore() {
    // Backing stores that may have no buffer until the first paint (Wayland's):
    // their paint device must not be read before it.
    if (!hints_.backingImageAfterResize()) return;
    winId();
    QBackingStore* store = backingStore();
    if (!store || store->size() == size()) return;
    // The resize lets go of the memory the worker may still be touching.
    awaitTouchedPages();
    store->resize(size());
    // Raster backing stores paint into an image; others are left as they are.
    // Nothing paints into it before the window is shown, which waits.
    if (auto* image = dynamic_cast<QImage*>(store->paintDevice()); image && !image->isNull()) {
        void* bits = const_cast<uchar*>(image->constBits());
        const auto bytes = static_cast<std::size_t>(image->sizeInBytes());
        touchingPages_ = workers_.run([bits, bytes] { memory::touchPages(bits, bytes); });
    }
    trace::mark("backing store prepared");
}

bool LauncherWindow::event(QEvent* e) {
    if (e->type() == QEvent::WindowDeactivate) emit resignedKey();
    // A screen reader hears of the window first, then of the search field
    // where typing goes: Qt tells of the field only when it gains the focus,
    // which it keeps from one showing to the next.
    if (e->type() == QEvent::WindowActivate && root_->environment().keyFocus.target == KeyTarget::search) {
        QPointer<QLineEdit> field = root_->searchField()->lineEdit();
        QTimer::singleShot(0, this, [field] {
            if (field) a11y::focusMoved(field);
        });
    }
    return QGraphicsView::event(e);
}

void LauncherWindow::paintEvent(QPaintEvent* e) {
    if (trace::enabled()) trace::mark(root_->opacity() > 0 ? "paint start" : "paint start, transparent");
    QGraphicsView::paintEvent(e);
    trace::mark("paint end");
    emit framePainted();
}

void LauncherWindow::showEvent(QShowEvent* e) {
    // Before the window is mapped: the window manager reads the hints then.
    trace::mark("show event");
    root_->searchField()->embed();
    awaitTouchedPages();
    hints_.applyLauncherHints(*this);
    trace::mark("hints");
    QGraphicsView::showEvent(e);
    trace::mark("show event end");
}

void LauncherWindow::drawBackground(QPainter* p, const QRectF& rect) {
    // An opaque window whose backdrop covers every pixel needs no clearing
    // (a full-screen fill the first frame after a start pays dearly for).
    if (!testAttribute(Qt::WA_TranslucentBackground) && root_->background()->coversOpaquely()) return;
    // Clear to transparent: the backdrop item draws the material.
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->fillRect(rect, Qt::transparent);
    p->restore();
}
