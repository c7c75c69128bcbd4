/*
 * Shows one open folder as nested graphics items: the overlay itself is the veil, and on it lie
 * the panel, a clipped viewport holding the tiles, and the name field. sync copies the folder into
 * folder_, and the panel, the viewport and the scroll indicator work out their geometry from that
 * copy. User actions go the other way: name edits, drops and a click on the veil are passed to the
 * store or to a drop handler built on it. Only the scroll position is kept here.
 */
#include "views/FolderOverlay.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QPainter>

#include "views/accessibility/Accessibility.h"
#include "views/Animator.h"
#include "views/Fonts.h"
#include "views/InputMethodCaret.h"
#include "views/Colours.h"
#include "views/ItemEvents.h"
#include "views/LayoutItem.h"

namespace {
// Tabs and Unicode space separators count, which includes the full-width space U+3000 of Japanese
// input; line breaks do not.
bool isTrimmed(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QString trimmedName(const QString& s) {
    qsizetype begin = 0, end = s.size();
    while (begin < end && isTrimmed(s[begin])) ++begin;
    while (end > begin && isTrimmed(s[end - 1])) --end;
    // For a name of blanks only, begin has reached end and the result is empty, which commitName
    // relies on.
    return s.mid(begin, end - begin);
}

// A parent that draws nothing and has an empty rectangle. Moving it moves all the tiles in it,
// which is how the grid scrolls.
class Group : public QGraphicsObject {
public:
    using QGraphicsObject::QGraphicsObject;
    QRectF boundingRect() const override { return {}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
};
}  // namespace

// The frosted panel: its whole rectangle takes clicks that do nothing, so
// they never reach the veil.
class FolderPanel : public DropTargetItem {
public:
    FolderPanel(ViewEnvironment& env, FolderOverlay* overlay) : DropTargetItem(env.store, overlay), env_(env), overlay_(overlay) {
        setAcceptedMouseButtons(Qt::LeftButton);
    }
    // The whole rectangle, rounded corners included, is the panel's hit and drop area.
    QRectF boundingRect() const override { return overlay_->panelRect(); }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        const QRectF r = boundingRect();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        // A frosted material: a dim, cool grey. Without a blur of what lies
        // behind, the grid must not show through legibly (its labels would
        // stand beside the folder's own), so only a trace of it passes.
        p->setBrush(QColor::fromRgbF(0.16f, 0.16f, 0.18f, 0.95f));
        p->drawRoundedRect(r, 34, 34);
        p->setBrush(white(0.05));
        p->drawRoundedRect(r, 34, 34);
        p->setPen(QPen(white(0.18), 0.5));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(r.adjusted(0.25, 0.25, -0.25, -0.25), 34, 34);
    }

protected:
    // Taking the press keeps it from going on to the overlay below, whose release handler would
    // close the folder.
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent*) override {}
    // A tile dropped on the panel outside every tile only ends the drag.
    void handleDrop(DropPhase phase, const DropInfo& info) override {
        deliverDrop(EndDragDelegate{env_.store}, phase, info);
    }

private:
    ViewEnvironment& env_;
    FolderOverlay* overlay_;
};

// The clipped, scrolling area of the folder's grid.
class FolderGridViewport : public LayoutItem {
public:
    explicit FolderGridViewport(FolderOverlay* overlay) : LayoutItem(overlay), overlay_(overlay) {
        setFlag(ItemClipsChildrenToShape);
    }
    QRectF boundingRect() const override {
        return {QPointF(0, 0), overlay_->env_.layout.folderGridViewport(static_cast<int>(overlay_->folder_.apps.size()))};
    }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

protected:
    void wheelEvent(QGraphicsSceneWheelEvent* e) override {
        // Only vertical movement scrolls: a sideways swipe is not for this list.
        if (e->orientation() != Qt::Vertical) {
            e->ignore();
            return;
        }
        // One wheel notch is a delta of 120 and scrolls by 40. Turning towards the user gives
        // -120, so the sign is flipped to move further down the list.
        overlay_->scrollBy(-e->delta() / 120.0 * 40);
        e->accept();
    }

private:
    FolderOverlay* overlay_;
};

namespace {
class ScrollIndicator : public QGraphicsObject {
public:
    ScrollIndicator(FolderOverlay* overlay, QGraphicsItem* parent) : QGraphicsObject(parent), overlay_(overlay) {
        setAcceptedMouseButtons(Qt::NoButton);
        // Above its sibling content_, so that the tiles do not cover the bar.
        setZValue(10);
    }
    QRectF boundingRect() const override { return parentItem()->boundingRect(); }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        if (!overlay_->showsScrollIndicator()) return;
        const QRectF view = boundingRect();
        const double content = contentHeight();
        // The bar's share of the view is the view's share of the content, but at least 24. With a
        // view of 300 and content of 500 it is 180 long; at the full scroll of 200 it starts at
        // 120 and so ends at the bottom.
        const double h = std::max(24.0, view.height() * view.height() / content);
        const double y = (view.height() - h) * (overlay_->scrollOffset() / std::max(1.0, content - view.height()));
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(white(0.35));
        p->drawRoundedRect(QRectF(view.right() - 7, y + 2, 4, h - 4), 2, 2);
    }
    // Must be set before the bar is first painted: calling an empty std::function throws.
    std::function<double()> contentHeight;

private:
    FolderOverlay* overlay_;
};
}  // namespace

// The members depend on their declaration order: content_ needs viewport_ as its parent, and pool_
// needs content_. Siblings of equal z stack in the order they were created, so the panel comes
// before the viewport.
FolderOverlay::FolderOverlay(ViewEnvironment& env, QGraphicsItem* parent)
    : DropTargetItem(env.store, parent), env_(env), panel_(new FolderPanel(env, this)), viewport_(new FolderGridViewport(this)),
      content_(new Group(viewport_)), pool_(std::make_unique<TilePool>(env, content_)), name_(new QLineEdit),
      nameProxy_(new QGraphicsProxyWidget(this)) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setTransformOriginPoint(boundingRect().center());
    name_->setFrame(false);
    name_->setAlignment(Qt::AlignCenter);
    name_->setFont(uiFont(26, QFont::DemiBold));
    name_->setPlaceholderText(QString());
    name_->setAttribute(Qt::WA_TranslucentBackground);
    QPalette pal = name_->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Window, Qt::transparent);
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::Highlight, selectionColour(0.6));
    name_->setPalette(pal);
    name_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    // A tile dropped on the name falls through to the panel, which ends the
    // drag; it must not type its key into the name.
    name_->setAcceptDrops(false);
    a11y::markField(name_, "フォルダ名");
    input_method::followCaret(name_);
    // The proxy takes ownership of the line edit, so nothing here deletes name_.
    nameProxy_->setWidget(name_);
    // textEdited reports the user's edits only, not setText, so filling the field in sync does not
    // rename the folder.
    QObject::connect(name_, &QLineEdit::textEdited, this, [this] { commitName(); });
    QObject::connect(name_, &QLineEdit::returnPressed, this, [this] { commitName(); });
    auto* indicator = new ScrollIndicator(this, viewport_);
    indicator->contentHeight = [this] {
        return env_.layout.folderRows(static_cast<int>(folder_.apps.size())) * env_.layout.metrics().cellHeight;
    };
}

// Runs while content_ still exists; the child items are deleted later, by the base class
// destructor.
FolderOverlay::~FolderOverlay() { pool_->clear(); }

FolderOverlay* FolderOverlay::ofItemsList(const QGraphicsObject* list) {
    QGraphicsObject* viewport = list ? list->parentObject() : nullptr;
    auto* overlay = qobject_cast<FolderOverlay*>(viewport ? viewport->parentObject() : nullptr);
    // The scroll indicator has the same parent and grandparent as the tiles' group, so being two
    // levels below an overlay is not enough: the list must be content_ itself.
    return overlay && overlay->content_ == list ? overlay : nullptr;
}

bool FolderOverlay::showsScrollIndicator() const {
    return env_.layout.folderRows(static_cast<int>(folder_.apps.size())) > 3;
}

void FolderOverlay::scrollBy(double dy) {
    const int n = static_cast<int>(folder_.apps.size());
    const double content = env_.layout.folderRows(n) * env_.layout.metrics().cellHeight;
    // Zero when the content fits, so the grid then stays at the top. With content of 500 in a view
    // of 300 the limit is 200, and a step of 40 from 190 stops there.
    const double maxScroll = std::max(0.0, content - env_.layout.folderGridViewport(n).height());
    scroll_ = std::clamp(scroll_ + dy, 0.0, maxScroll);
    content_->setY(-scroll_);
    viewport_->update();
}

void FolderOverlay::sync(const AppFolder& folder, const StoreChanges& changes) {
    prepareGeometryChange();
    // The rectangles of the panel and the viewport depend on the number of apps in folder_, so
    // both are told before folder_ is replaced below.
    static_cast<LayoutItem*>(panel_)->relayout();
    static_cast<LayoutItem*>(viewport_)->relayout();
    // After close, hasFolder_ is false, so even the same folder counts as another and starts with
    // its stored name at the top. While it stays open, the field is left alone, so a sync does not
    // overwrite what is being typed.
    const bool another = !hasFolder_ || folder.id != folder_.id;
    folder_ = folder;
    hasFolder_ = true;
    if (another) {
        name_->setText(QString::fromStdString(folder.name));
        scroll_ = 0;
    }
    setTransformOriginPoint(boundingRect().center());
    const int n = static_cast<int>(folder.apps.size());
    nameProxy_->setGeometry(env_.layout.folderNameField(n));
    viewport_->setPos(env_.layout.folderGridViewportRect(n).topLeft());
    // Moves nothing by itself, but applies the reset above and brings the position back into range
    // when the folder has lost rows.
    scrollBy(0);

    std::vector<TilePool::Placement> placements;
    const int columns = env_.layout.folderColumns(n);
    for (int i = 0; i < n; ++i)
        placements.push_back({TileState{LaunchItem::app(folder.apps[static_cast<std::size_t>(i)]),
                                        TileContext::inFolder(folder.id), false},
                              env_.layout.cell(i, QPointF(0, 0), columns).topLeft(), 0});
    // The cells are placed relative to content_, so scrolling does not change the placements.
    pool_->sync(placements, changes, changes.curve({StoreField::items}));
    update();
}

void FolderOverlay::close() {
    setVisible(false);
    // folder_ keeps its old value; this flag alone marks it as no longer open.
    hasFolder_ = false;
}

void FolderOverlay::commitName() {
    const QString trimmed = trimmedName(name_->text());
    // A blank field keeps the stored name, so the user can empty it before typing a new one. An
    // unchanged name, such as one with only a trailing space added, does not reach the store.
    if (trimmed.isEmpty() || trimmed.toStdString() == folder_.name) return;
    env_.store.renameFolder(folder_.id, trimmed.toStdString());
}

void FolderOverlay::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
    p->fillRect(boundingRect(), black(0.28));
}

void FolderOverlay::mousePressEvent(QGraphicsSceneMouseEvent* e) { e->accept(); }

void FolderOverlay::handleDrop(DropPhase phase, const DropInfo& info) {
    // After close, folder_ still names the old folder, and a late drag event must not act on it.
    if (!hasFolder_) return;
    deliverDrop(FolderOutsideDelegate{env_.store, folder_.id}, phase, info);
}

void FolderOverlay::mouseReleaseEvent(QGraphicsSceneMouseEvent* e) {
    if (!releasedOnItself(this, e)) return;
    // Only the store is told here; hiding the overlay is left to close.
    env_.store.closeFolder();
}
