/*
 * Binds a seat through Qt's extension template and keeps two facts from its events: the latest
 * input serial and the surface with the keyboard. The template calls init when the global appears,
 * the seat's capabilities then create or drop the devices, and the device listeners write the
 * fields that the getters return. Every listener that needs the object gets it as its data
 * pointer.
 */
#include "platform/wayland/WaylandInput.h"

#include <unistd.h>
#include <wayland-client.h>

namespace {
// libwayland aborts on an event whose listener entry is null, so unwanted events need a function
// as well.
void ignorePointerEnter(void*, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) {}
void ignorePointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {}
void ignorePointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {}
void ignorePointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void ignoreModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
}  // namespace

// Version 1 of the seat: the events above are all it sends.
WaylandInput::WaylandInput() : QWaylandClientExtensionTemplate(1) { initialize(); }

WaylandInput::~WaylandInput() {
    if (pointer_) wl_pointer_destroy(pointer_);
    if (keyboard_) wl_keyboard_destroy(keyboard_);
    if (seat_) wl_seat_destroy(seat_);
}

// The template compares this interface's name with the announced globals to know which one to pass
// to init.
const wl_interface* WaylandInput::interface() { return &wl_seat_interface; }

void WaylandInput::init(wl_registry* registry, int id, int version) {
    // Binding another would overwrite seat_ and lose the first proxy.
    if (seat_) return;  // the first seat only
    seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, id, &wl_seat_interface, version));
    static const wl_seat_listener listener{capabilities, name};
    wl_seat_add_listener(seat_, &listener, this);
}

// caps is the whole present set, not a change, so it is compared with the devices held. Going from
// 3 (pointer 1, keyboard 2) to 1 destroys the keyboard and leaves the pointer as it is.
void WaylandInput::capabilities(void* data, wl_seat* seat, uint32_t caps) {
    auto* self = static_cast<WaylandInput*>(data);
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !self->pointer_) {
        self->pointer_ = wl_seat_get_pointer(seat);
        static const wl_pointer_listener listener{ignorePointerEnter, ignorePointerLeave, ignorePointerMotion,
                                                  pointerButton, ignorePointerAxis};
        wl_pointer_add_listener(self->pointer_, &listener, self);
    } else if (!(caps & WL_SEAT_CAPABILITY_POINTER) && self->pointer_) {
        wl_pointer_destroy(self->pointer_);
        self->pointer_ = nullptr;
    }
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !self->keyboard_) {
        self->keyboard_ = wl_seat_get_keyboard(seat);
        static const wl_keyboard_listener listener{keyboardKeymap, keyboardEnter, keyboardLeave, keyboardKey,
                                                   ignoreModifiers};
        wl_keyboard_add_listener(self->keyboard_, &listener, self);
    } else if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && self->keyboard_) {
        wl_keyboard_destroy(self->keyboard_);
        self->keyboard_ = nullptr;
        // A destroyed keyboard delivers no leave event, so the surface must be forgotten here.
        self->keyboardSurface_ = nullptr;
    }
}

// Buttons and keys share serial_: whichever came last wins.
void WaylandInput::pointerButton(void* data, wl_pointer*, uint32_t serial, uint32_t, uint32_t, uint32_t) {
    static_cast<WaylandInput*>(data)->serial_ = serial;
}

// The descriptor belongs to the receiver; left open, one would leak with each keymap.
void WaylandInput::keyboardKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }

void WaylandInput::keyboardEnter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
    static_cast<WaylandInput*>(data)->keyboardSurface_ = surface;
}

void WaylandInput::keyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
    static_cast<WaylandInput*>(data)->keyboardSurface_ = nullptr;
}

void WaylandInput::keyboardKey(void* data, wl_keyboard*, uint32_t serial, uint32_t, uint32_t, uint32_t) {
    static_cast<WaylandInput*>(data)->serial_ = serial;
}
