#pragma once
// The generic application icon, for applications without a usable one.
#include <QPixmap>

// A neutral rounded square with the "app" symbol, edge x edge pixels; null
// when edge is not positive.
QPixmap drawGenericIcon(int edge);
