#pragma once
// The interface's colours: white and black at an opacity, and the selection's blue.
#include <QColor>

inline QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity)); }
inline QColor black(double opacity) { return QColor::fromRgbF(0, 0, 0, static_cast<float>(opacity)); }
// The outline of selected tiles.
inline QColor selectionColour(double opacity) { return QColor::fromRgbF(0.42f, 0.66f, 1.0f, static_cast<float>(opacity)); }
