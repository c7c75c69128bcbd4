/*
 * Draws the launcher into an image in memory and saves it as PNG. The picture run loads the store,
 * then hands it to renderLauncherPicture, which owns the image and lets paintLauncher fill it
 * through a painter. The size text is parsed first but a bad one is only reported by
 * renderLauncherPicture, as an invalid size.
 */
#include "app/HeadlessPicture.h"

#include <QGraphicsScene>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>

#include "formats/base/Console.h"
#include "formats/base/Text.h"
#include "store/LauncherStore.h"
#include "views/Animator.h"
#include "views/LauncherRootView.h"

QSize parseScreenSize(const QString& text) {
    // Three to five digits on each side: "1280x800" fits, "99x500" does not, and "300x900" fits
    // here but falls to the width limit below.
    static const QRegularExpression form(QStringLiteral("^(\\d{3,5})x(\\d{3,5})$"));
    const auto match = form.match(text.trimmed());
    if (!match.hasMatch()) return {};
    const int w = match.captured(1).toInt(), h = match.captured(2).toInt();
    // The grid needs some height under its two strips; a picture beyond 8K is a typo.
    if (w < 320 || h < 240 || w > 16384 || h > 16384) return {};
    return {w, h};
}

void paintLauncher(LauncherStore& store, ViewServices services, QSize screen, QPainter& painter) {
    // The store is laid out for the screen before the view is built on it.
    store.prepareForShow(screen.width(), screen.height());
    QGraphicsScene scene;
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    // The scene takes ownership of the root in addItem and deletes it when this function returns.
    auto* root = new LauncherRootView(store, services);
    scene.addItem(root);
    scene.setSceneRect(QRectF(QPointF(0, 0), QSizeF(screen)));
    root->setViewport(QSizeF(screen));
    store.setVisible(true);
    root->syncNow();
    // Making the store visible may start animations; they are run to their end so that the single
    // frame rendered below shows the settled state.
    services.animator.finishAll();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(screen)), scene.sceneRect());
}

QString renderLauncherPicture(LauncherStore& store, ViewServices services, QSize screen, const QString& file) {
    if (!screen.isValid()) return QString::fromStdString(text::localized("画面の大きさが正しくありません"));
    QImage image(screen, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it is cleared before anything is blended onto it.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is written.
        QPainter p(&image);
        paintLauncher(store, services, screen, p);
    }
    QImageWriter writer(file, "png");
    if (!writer.write(image)) return writer.errorString();
    return {};
}

int writeLauncherPictureFile(LauncherStore& store, ViewServices services, const char* file, const char* sizeText) {
    const QSize size = parseScreenSize(QString::fromUtf8(sizeText ? sizeText : "1440x900"));
    store.load();
    store.reload();
    const QString error = renderLauncherPicture(store, services, size, QString::fromLocal8Bit(file));
    if (!error.isEmpty()) {
        console::writeLine("Tilora: " + text::filledIn(text::localized("画像を書き出せませんでした: %1"),
                                                      error.toLocal8Bit().toStdString()));
        return 1;
    }
    return 0;
}
