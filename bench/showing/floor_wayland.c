/* The floor of a showing under Wayland: the least a client does to put a
 * full-screen picture on the output. One xdg_toplevel asked to be full screen,
 * one frame drawn into a shared-memory buffer of the size the first configure
 * gives, committed; then it answers pings until it is ended. */
#define _GNU_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "xdg-shell-client.h"

static struct wl_compositor* compositor;
static struct wl_shm* shm;
static struct xdg_wm_base* wm_base;
static struct wl_output* output;
static int32_t output_width, output_height;
static int32_t width, height;
static uint32_t configure_serial;
static int configured;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    (void)data;
    if (strcmp(interface, wl_compositor_interface.name) == 0)
        compositor = wl_registry_bind(registry, name, &wl_compositor_interface, version < 4 ? version : 4);
    else if (strcmp(interface, wl_shm_interface.name) == 0)
        shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    else if (strcmp(interface, xdg_wm_base_interface.name) == 0)
        wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
    else if (strcmp(interface, wl_output_interface.name) == 0 && !output)
        output = wl_registry_bind(registry, name, &wl_output_interface, 1);
}
static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}
static const struct wl_registry_listener registry_listener = {global, global_remove};

static void output_geometry(void* data, struct wl_output* o, int32_t x, int32_t y, int32_t pw, int32_t ph,
                            int32_t subpixel, const char* make, const char* model, int32_t transform) {
    (void)data, (void)o, (void)x, (void)y, (void)pw, (void)ph, (void)subpixel, (void)make, (void)model, (void)transform;
}
static void output_mode(void* data, struct wl_output* o, uint32_t flags, int32_t w, int32_t h, int32_t refresh) {
    (void)data, (void)o, (void)refresh;
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        output_width = w;
        output_height = h;
    }
}
/* Bound at version 1: the later events never come. */
static const struct wl_output_listener output_listener = {.geometry = output_geometry, .mode = output_mode};

static void ping(void* data, struct xdg_wm_base* base, uint32_t serial) {
    (void)data;
    xdg_wm_base_pong(base, serial);
}
static const struct xdg_wm_base_listener wm_base_listener = {ping};

static void surface_configure(void* data, struct xdg_surface* surface, uint32_t serial) {
    (void)data;
    (void)surface;
    configure_serial = serial;
    configured = 1;
}
static const struct xdg_surface_listener surface_listener = {surface_configure};

static void toplevel_configure(void* data, struct xdg_toplevel* toplevel, int32_t w, int32_t h, struct wl_array* states) {
    (void)data;
    (void)toplevel;
    (void)states;
    if (w > 0 && h > 0) {
        width = w;
        height = h;
    }
}
static void toplevel_close(void* data, struct xdg_toplevel* toplevel) {
    (void)data;
    (void)toplevel;
    exit(0);
}
/* Bound at version 1: the later events never come. */
static const struct xdg_toplevel_listener toplevel_listener = {.configure = toplevel_configure, .close = toplevel_close};

/* A grey field with a lighter panel in the middle, as the X floor draws. */
static struct wl_buffer* draw(void) {
    const int32_t stride = width * 4;
    const size_t bytes = (size_t)stride * (size_t)height;
    const int fd = memfd_create("floor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, (off_t)bytes) != 0) return NULL;
    uint32_t* pixels = mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return NULL;
    for (int32_t y = 0; y < height; ++y) {
        const int middle_row = y >= height / 4 && y < height / 4 + height / 2;
        for (int32_t x = 0; x < width; ++x) {
            const int middle = middle_row && x >= width / 4 && x < width / 4 + width / 2;
            pixels[(size_t)y * (size_t)width + (size_t)x] = middle ? 0xffc8ccd0u : 0xff404448u;
        }
    }
    struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, (int32_t)bytes);
    struct wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

int main(void) {
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "floor_wayland: no Wayland display\n");
        return 1;
    }
    wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!compositor || wl_compositor_get_version(compositor) < 4 || !shm || !wm_base) {
        fprintf(stderr, "floor_wayland: the compositor lacks wl_compositor 4, wl_shm or xdg_wm_base\n");
        return 1;
    }
    xdg_wm_base_add_listener(wm_base, &wm_base_listener, NULL);
    if (output) {
        wl_output_add_listener(output, &output_listener, NULL);
        wl_display_roundtrip(display);
    }
    struct wl_surface* surface = wl_compositor_create_surface(compositor);
    struct xdg_surface* xdg = xdg_wm_base_get_xdg_surface(wm_base, surface);
    xdg_surface_add_listener(xdg, &surface_listener, NULL);
    struct xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, NULL);
    xdg_toplevel_set_fullscreen(toplevel, NULL);
    wl_surface_commit(surface);  /* no buffer: asks for the first configure */

    while (!configured)
        if (wl_display_dispatch(display) < 0) return 1;
    /* A compositor may leave the first size to the client (sway does, before
     * the window is mapped): the output's is the full screen's. */
    if (width <= 0 || height <= 0) {
        width = output_width;
        height = output_height;
    }
    if (width <= 0 || height <= 0) {
        fprintf(stderr, "floor_wayland: the compositor gave no size\n");
        return 1;
    }
    xdg_surface_ack_configure(xdg, configure_serial);
    configured = 0;
    struct wl_buffer* buffer = draw();
    if (!buffer) {
        fprintf(stderr, "floor_wayland: no shared memory for the frame\n");
        return 1;
    }
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage_buffer(surface, 0, 0, width, height);
    wl_surface_commit(surface);
    wl_display_flush(display);

    /* A later configure is answered with a commit of the same frame: the
     * compositor waits for that commit (sway, up to its transaction timeout)
     * before it shows the window in its new state. */
    while (wl_display_dispatch(display) >= 0) {
        if (configured) {
            xdg_surface_ack_configure(xdg, configure_serial);
            wl_surface_attach(surface, buffer, 0, 0);
            wl_surface_commit(surface);
            wl_display_flush(display);
            configured = 0;
        }
    }
    return 0;
}
