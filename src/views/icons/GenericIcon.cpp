#include "views/icons/GenericIcon.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "views/Symbols.h"

QPixmap drawGenericIcon(int edge) {
    if (edge <= 0) return {};
    QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The proportions of a desktop application icon: a little margin, then a
    // rounded square in a neutral grey that reads on a dark background.
    const double margin = edge * 0.06;
    const QRectF body(margin, margin, edge - 2 * margin, edge - 2 * margin);
    const double radius = body.width() * 0.225;
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, QColor(142, 142, 147));
    fill.setColorAt(1, QColor(99, 99, 102));
    QPainterPath shape;
    shape.addRoundedRect(body, radius, radius);
    p.fillPath(shape, fill);
    p.setPen(QPen(QColor(255, 255, 255, 60), std::max(1.0, edge / 128.0)));
    p.drawPath(shape);
    symbols::draw(p, body, "app", body.width() * 0.58, QColor(255, 255, 255, 230));
    p.end();
    return QPixmap::fromImage(image);
}
