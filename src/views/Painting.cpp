/*
 * Two shared drawing helpers; both keep their strokes inside the given rectangle, but only
 * focusRing puts the painter's state back.
 */
#include "views/Painting.h"

#include <algorithm>

#include <QPainter>

#include "views/Colours.h"

void capsule(QPainter* p, const QRectF& r, double fill) {
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(white(fill));
    p->drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p->setPen(QPen(white(0.22), 0.5));
    p->setBrush(Qt::NoBrush);
    // Inset by half the 0.5 pen width, so the hairline's outer edge lies on r instead of spilling
    // past it.
    const QRectF o = r.adjusted(0.25, 0.25, -0.25, -0.25);
    p->drawRoundedRect(o, o.height() / 2, o.height() / 2);
}

void focusRing(QPainter* p, const QRectF& r, double radius) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(selectionColour(1.0), 2));
    // Inside the rectangle: an item repaints only its own bounds.
    p->drawRoundedRect(r.adjusted(1, 1, -1, -1), std::max(radius - 1, 0.0), std::max(radius - 1, 0.0));
    p->restore();
}
