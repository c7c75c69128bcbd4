#pragma once
// Shapes the views paint alike.
#include <QRectF>

class QPainter;

// A capsule of white at fill opacity with a hairline edge (the top strip's buttons and field).
void capsule(QPainter* p, const QRectF& r, double fill);
// The keyboard's focus ring around a rectangle (rounded by radius).
void focusRing(QPainter* p, const QRectF& r, double radius);
