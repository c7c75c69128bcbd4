#include "views/DragSource.h"

#include <QDrag>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "store/LauncherStore.h"
#include "views/Fonts.h"
#include "views/icons/IconImages.h"
#include "views/tiles/FolderIcon.h"
#include "views/tiles/TileView.h"

bool DragSourceModifier::canDrag() const { return store.canDrag(item, context); }

std::unique_ptr<QMimeData> DragSourceModifier::begin() const {
    const std::string key = item.id();
    store.beginDrag(key);
    auto mime = std::make_unique<QMimeData>();
    mime->setText(QString::fromStdString(key));
    if (item.isApp()) mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(item.appPath()))});
    return mime;
}

DragController::DragController(LauncherStore& store, QObject* parent) : QObject(parent), store_(store) {
    // Copy is what other programs are offered first: a file manager that
    // receives an application must not move it out of its folder. The
    // launcher's own targets answer with a move.
    exec = [](QDrag& drag) { return drag.exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction); };
}

void DragController::start(const DragSourceModifier& source, const QPixmap& image, QPoint hotSpot,
                           QWidget* sourceWidget, QGraphicsScene* scene) {
    if (running_ || !source.canDrag()) return;
    running_ = true;
    payload_ = source.begin();
    image_ = image;
    hotSpot_ = hotSpot;
    source_ = sourceWidget;
    scene_ = scene;
    QTimer::singleShot(0, this, [this] { run(); });
}

void DragController::run() {
    // The button went up before the loop could start: there is nothing to drag.
    const bool pressed = QGuiApplication::mouseButtons() & Qt::LeftButton;
    if (pressed && source_ && payload_) {
        QDrag drag(source_.data());
        drag.setMimeData(payload_.release());
        if (!image_.isNull()) {
            drag.setPixmap(image_);
            drag.setHotSpot(hotSpot_);
        }
        exec(drag);
    }
    payload_.reset();
    image_ = QPixmap();
    running_ = false;
    // The platform's loop took the release: the tile that began the drag still holds the mouse.
    if (scene_)
        if (QGraphicsItem* grabber = scene_->mouseGrabberItem()) grabber->ungrabMouse();
    // However the drag ended (refused, cancelled, released outside, over
    // another program), the store's drag ends with it.
    if (store_.dragging().has_value() || store_.mergeTarget().has_value()) store_.endDrag();
    if (ended) ended();
}

QPixmap dragImage(IconImages& icons, const LaunchItem& item, double edge, double dpr, std::size_t groupSize) {
    const int px = std::max(1, static_cast<int>(std::lround(edge * dpr)));
    QPixmap icon;
    if (item.isApp())
        icon = icons.icon(item.appPath(), px);
    else if (item.isFolder())
        icon = FolderIcon{icons, item.folderValue(), edge}.picture(dpr);
    QPixmap out(px, px);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!icon.isNull()) p.drawPixmap(QRectF(0, 0, edge, edge), icon, QRectF(icon.rect()));
    if (groupSize > 1) {
        // How many tiles move: a badge at the top right.
        const QString count = QString::number(groupSize);
        const QFont font = uiFont(std::max(12.0, edge * 0.16), QFont::Bold);
        const QFontMetricsF fm(font);
        const double h = fm.height() + 4, w = std::max(h, fm.horizontalAdvance(count) + 12);
        const QRectF badge(edge - w, 0, w, h);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 59, 48));
        p.drawRoundedRect(badge, h / 2, h / 2);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, count);
    }
    p.end();
    return out;
}
