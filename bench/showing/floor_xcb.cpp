// The floor of a showing: the least an X client does to put a full-screen
// picture on screen. One override-redirect window the size of the screen,
// mapped, and one frame drawn on its first expose; then it waits to be ended.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

int main() {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    const xcb_screen_t* screen = it.data;
    const std::uint16_t w = screen->width_in_pixels, h = screen->height_in_pixels;

    // No background: the server paints nothing at the map, the frame is ours.
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, w, h, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);
    xcb_map_window(c, window);
    xcb_flush(c);

    bool drawn = false;
    while (xcb_generic_event_t* ev = xcb_wait_for_event(c)) {
        if ((ev->response_type & 0x7f) == XCB_EXPOSE && !drawn) {
            // A grey field with a lighter panel in the middle.
            const std::uint32_t grey = 0x404448, panel = 0xc8ccd0;
            const xcb_rectangle_t all{0, 0, w, h};
            const xcb_rectangle_t middle{static_cast<std::int16_t>(w / 4), static_cast<std::int16_t>(h / 4),
                                         static_cast<std::uint16_t>(w / 2), static_cast<std::uint16_t>(h / 2)};
            xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &grey);
            xcb_poly_fill_rectangle(c, window, gc, 1, &all);
            xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &panel);
            xcb_poly_fill_rectangle(c, window, gc, 1, &middle);
            xcb_flush(c);
            drawn = true;
        }
        std::free(ev);
    }
    xcb_disconnect(c);
    return 0;
}
