#pragma once
// The launcher's own binding of the Wayland seat, beside Qt's: the compositor
// sends every binding of a client the same events, so this one sees the
// serial of the user's latest click or key and the surface that has the
// keyboard, which Qt's public interface does not give out.
#include <QtWaylandClient/QWaylandClientExtensionTemplate>
#include <cstdint>

struct wl_seat;
struct wl_pointer;
struct wl_keyboard;
struct wl_surface;

class WaylandInput : public QWaylandClientExtensionTemplate<WaylandInput> {
public:
    WaylandInput();
    ~WaylandInput() override;
    static const struct wl_interface* interface();
    void init(struct ::wl_registry* registry, int id, int version);

    ::wl_seat* seat() const { return seat_; }
    // The serial of the latest button or key, press or release; 0: none yet.
    std::uint32_t lastInputSerial() const { return serial_; }
    // The surface of this program that has the keyboard; null: none. It is
    // Qt's: valid while the window it belongs to is shown.
    ::wl_surface* keyboardSurface() const { return keyboardSurface_; }

private:
    static void capabilities(void* self, ::wl_seat*, std::uint32_t caps);
    static void name(void*, ::wl_seat*, const char*) {}
    static void pointerButton(void* self, ::wl_pointer*, std::uint32_t serial, std::uint32_t, std::uint32_t, std::uint32_t);
    static void keyboardKeymap(void*, ::wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t);
    static void keyboardEnter(void* self, ::wl_keyboard*, std::uint32_t serial, ::wl_surface* surface, struct wl_array*);
    static void keyboardLeave(void* self, ::wl_keyboard*, std::uint32_t serial, ::wl_surface* surface);
    static void keyboardKey(void* self, ::wl_keyboard*, std::uint32_t serial, std::uint32_t, std::uint32_t, std::uint32_t);

    ::wl_seat* seat_ = nullptr;
    ::wl_pointer* pointer_ = nullptr;
    ::wl_keyboard* keyboard_ = nullptr;
    ::wl_surface* keyboardSurface_ = nullptr;
    std::uint32_t serial_ = 0;
};
