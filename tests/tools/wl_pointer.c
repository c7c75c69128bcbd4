// A pointer for the tests under wlroots compositors (sway): moves, presses and
// releases a virtual pointer as a person's mouse would, so that clients get
// real wl_pointer events (a drag's serial among them).
// usage: wl_pointer WIDTHxHEIGHT STEP...   steps: move X Y | glide X Y MS | press | release | click | wait MS
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "virtual-pointer-client.h"

// Both are filled in by global() during the first round trip in main. The manager stays null when
// the compositor does not announce it; the seat may stay null, which the protocol accepts as no
// preference.
static struct zwlr_virtual_pointer_manager_v1* manager;
static struct wl_seat* seat;

// Called once for each object the compositor announces. Binding at version 1 works with any
// compositor that has the interface, and only the first seat is kept.
static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
}
// Nothing to do on removal, but the listener needs the entry: libwayland aborts on an event whose
// handler is null.
static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}
static const struct wl_registry_listener listener = {global, global_remove};

// Event times are 32-bit milliseconds from an arbitrary start, so the cast may wrap (about every
// 49.7 days).
static uint32_t now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}
static void pause_ms(long ms) {
    // nanosleep wants less than a full second in the nanoseconds: 1500 ms becomes 1 s and
    // 500000000 ns.
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000};
    nanosleep(&t, NULL);
}

int main(int argc, char** argv) {
    unsigned width = 0, height = 0;
    // The size is the range that absolute positions are measured against, so a zero side is
    // refused.
    if (argc < 2 || sscanf(argv[1], "%ux%u", &width, &height) != 2 || !width || !height) {
        fprintf(stderr, "usage: wl_pointer WIDTHxHEIGHT STEP...\n");
        return 2;
    }
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "wl_pointer: no Wayland display\n");
        return 1;
    }
    wl_registry_add_listener(wl_display_get_registry(display), &listener, NULL);
    // Returns once the compositor has answered, by which time global() has run for the objects it
    // announced.
    wl_display_roundtrip(display);
    if (!manager) {
        fprintf(stderr, "wl_pointer: the compositor offers no virtual pointer\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    // The compositor announces the new device to clients before they see its events.
    wl_display_roundtrip(display);
    // The round trip only shows that the compositor is done; the clients get this time to take up
    // the new pointer.
    pause_ms(300);
    // The last position sent, not one read from the compositor: a glide given as the first step
    // sets off from 0,0.
    unsigned x = 0, y = 0;
    for (int i = 2; i < argc; ++i) {
        const char* step = argv[i];
        if ((!strcmp(step, "move") || !strcmp(step, "glide")) && i + 2 < argc) {
            const unsigned tx = (unsigned)atoi(argv[i + 1]), ty = (unsigned)atoi(argv[i + 2]);
            const int glide = !strcmp(step, "glide") && i + 3 < argc;
            const long ms = glide ? atol(argv[i + 3]) : 0;
            // One motion about every 16 ms, and at least one: 100 ms gives 6 steps, 10 ms gives 1.
            const int steps = glide ? (int)(ms / 16 > 1 ? ms / 16 : 1) : 1;
            for (int s = 1; s <= steps; ++s) {
                // Signed arithmetic lets the pointer move left or up: from 100 to 40 in 6 steps
                // the first is 90. Multiplying before dividing makes the last step land exactly on
                // the target.
                const unsigned px = x + (unsigned)(((long)tx - (long)x) * s / steps);
                const unsigned py = y + (unsigned)(((long)ty - (long)y) * s / steps);
                zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), px, py, width, height);
                zwlr_virtual_pointer_v1_frame(pointer);
                // Sent before the pause; left in the buffer, the motions would reach the
                // compositor in one burst.
                wl_display_flush(display);
                if (glide) pause_ms(16);
            }
            x = tx;
            y = ty;
            // Skips the operands; the loop's own increment skips the word itself.
            i += glide ? 3 : 2;
        } else if (!strcmp(step, "press") || !strcmp(step, "release") || !strcmp(step, "click")) {
            // strcmp is nonzero when the words differ, so press and click enter this block, and
            // release and click the next one.
            if (strcmp(step, "release")) {
                zwlr_virtual_pointer_v1_button(pointer, now_ms(), BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
                zwlr_virtual_pointer_v1_frame(pointer);
                wl_display_flush(display);
                // The press has already been flushed, so the button is really held for 50 ms.
                if (!strcmp(step, "click")) pause_ms(50);
            }
            if (strcmp(step, "press")) {
                zwlr_virtual_pointer_v1_button(pointer, now_ms(), BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
                zwlr_virtual_pointer_v1_frame(pointer);
            }
            wl_display_flush(display);
        } else if (!strcmp(step, "wait") && i + 1 < argc) {
            // The wait starts only after the compositor has handled the earlier steps.
            wl_display_roundtrip(display);
            pause_ms(atol(argv[++i]));
        } else {
            // Also reached when a known step lacks its operands; the steps before it have already
            // been played.
            fprintf(stderr, "wl_pointer: unknown step '%s'\n", step);
            return 2;
        }
    }
    // Lets the compositor handle the last events before the device goes away.
    wl_display_roundtrip(display);
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
