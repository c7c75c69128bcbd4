#pragma once
// KWin's blur behind a translucent window on X11: a window that carries
// _KDE_NET_WM_BLUR_BEHIND_REGION gets what lies behind it blurred by the
// compositor. KWin tells that it does so while its blur effect runs by a root
// window property of the same name.
#include <xcb/xcb.h>

namespace x11 {
// The compositor announces blur behind windows.
bool blurBehindOffered(xcb_connection_t* c, xcb_window_t root);
// Asks for blur behind all of window (an empty region: the whole window).
void askBlurBehind(xcb_connection_t* c, xcb_window_t window);
}  // namespace x11
