/*
 * Copies a screen's pixels from the X server into a shared memory segment, so that no picture data
 * travels over the connection. start() checks that the server's format can be used in place, makes
 * or reuses the segment, sends the request and returns at once. The function it returns waits for
 * the reply and wraps the segment as a picture. An empty function means no grab was begun; a null
 * picture means the begun one failed.
 */
#include "window/X11ScreenGrab.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>

namespace {

// The bits per pixel the server uses for a depth; 0 when it has no such format.
int bitsPerPixel(const xcb_setup_t* setup, std::uint8_t depth) {
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth) return it.data->bits_per_pixel;
    return 0;
}

}  // namespace

SharedScreenGrabber::~SharedScreenGrabber() { release(); }

// Unmaps the memory that pictures from earlier grabs still point into, so none of them may be read
// afterwards. Does nothing when no segment is held.
void SharedScreenGrabber::release() {
    if (!data_) return;
    auto* c = static_cast<xcb_connection_t*>(connection_);
    xcb_shm_detach(c, segment_);
    xcb_flush(c);
    shmdt(data_);
    data_ = nullptr;
    bytes_ = 0;
}

std::function<QImage()> SharedScreenGrabber::start(QScreen* screen) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!screen || !x11 || !x11->connection()) return {};
    xcb_connection_t* c = x11->connection();
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (!shm || !shm->present) return {};
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_screen_t* root = xcb_setup_roots_iterator(setup).data;
    // The pixels are later read in place as Format_RGB32, without conversion, so any other layout
    // is refused here.
    if (!root || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || root->root_depth < 24 ||
        bitsPerPixel(setup, root->root_depth) != 32)
        return {};

    // The screen's rectangle in the root window's pixels.
    const qreal ratio = screen->devicePixelRatio();
    const QRect geometry = screen->geometry();
    // Qt's sizes are scaled to the server's pixels: 2560x1440 at ratio 1.5 asks for 3840x2160,
    // which takes 33,177,600 bytes.
    const int x = qRound(geometry.x() * ratio), y = qRound(geometry.y() * ratio);
    const int width = qRound(geometry.width() * ratio), height = qRound(geometry.height() * ratio);
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > root->width_in_pixels ||
        y + height > root->height_in_pixels)
        return {};
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;

    // A segment of the same size on the same connection is reused, and the new grab overwrites the
    // previous picture.
    if (!data_ || bytes_ != bytes || connection_ != c) {
        release();
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0) return {};
        void* data = shmat(id, nullptr, 0);
        const xcb_shm_seg_t segment = xcb_generate_id(c);
        // The checked attach waits for the server's answer, so a refusal is known before the
        // segment is kept.
        xcb_generic_error_t* error =
            data == reinterpret_cast<void*>(-1) ? nullptr
                                                : xcb_request_check(c, xcb_shm_attach_checked(c, segment, std::uint32_t(id), 0));
        // Removed now, freed once both sides have let go of it.
        shmctl(id, IPC_RMID, nullptr);
        if (data == reinterpret_cast<void*>(-1)) return {};
        if (error) {
            std::free(error);
            shmdt(data);
            return {};
        }
        connection_ = c;
        segment_ = segment;
        data_ = data;
        bytes_ = bytes;
    }
    const auto cookie = xcb_shm_get_image(c, root->root, std::int16_t(x), std::int16_t(y), std::uint16_t(width),
                                          std::uint16_t(height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0);
    // Sent now, so that the server copies while the caller works on; unflushed, the request could
    // wait until the reply is asked for.
    xcb_flush(c);
    const std::uint8_t depth = root->root_depth;
    return [c, cookie, data = data_, width, height, ratio, depth] {
        QImage image;
        xcb_generic_error_t* error = nullptr;
        auto* reply = xcb_shm_get_image_reply(c, cookie, &error);
        if (reply && !error && reply->depth == depth) {
            // The picture borrows the segment's memory and does not own it.
            image = QImage(static_cast<uchar*>(data), width, height, width * 4, QImage::Format_RGB32);
            image.setDevicePixelRatio(ratio);
        }
        std::free(reply);
        std::free(error);
        return image;
    };
}
