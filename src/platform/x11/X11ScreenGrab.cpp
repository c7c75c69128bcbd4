/*
 * Reads a screen's pixels from the X server in two ways: at full size into a shared memory
 * segment, or shrunk by the server into a pixmap that is then sent over. Both first have the
 * screen checked and measured, then queue their requests and return a function that later waits
 * for the reply and builds the image. That function uses up its reply, so it serves for one call,
 * and the connection must still be open then. The shared segment stays attached between grabs, and
 * a worker still touching its pages is waited for before it is reused or let go.
 */
#include "platform/x11/X11ScreenGrab.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/x11/X11Connection.h"
#include "formats/base/Memory.h"

namespace {

// The bits per pixel the server uses for a depth; 0 when it has no such format.
int bitsPerPixel(const xcb_setup_t* setup, std::uint8_t depth) {
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth) return it.data->bits_per_pixel;
    return 0;
}

// What a grab of a screen needs: the connection, its root, and the screen's
// rectangle in the root window's pixels. Nothing when this is not X11, the
// server lacks the extension or its pixels are not 32-bit little-endian.
struct GrabTarget {
    xcb_connection_t* c = nullptr;
    // The X screen's description, not a window: its root window is root->root.
    const xcb_screen_t* root = nullptr;
    qreal ratio = 1;
    int x = 0, y = 0, width = 0, height = 0;
};

std::optional<GrabTarget> grabTarget(QScreen* screen, xcb_extension_t* extension) {
    xcb_connection_t* c = x11::qtConnection();
    if (!screen || !c) return std::nullopt;
    GrabTarget t;
    t.c = c;
    // This data belongs to xcb's cache and must not be freed.
    const xcb_query_extension_reply_t* present = xcb_get_extension_data(t.c, extension);
    if (!present || !present->present) return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(t.c);
    t.root = xcb_setup_roots_iterator(setup).data;
    // Depth counts the bits that carry a value, not the storage: depth 24 may be stored in 24 or
    // 32 bits. Only 32 fits the rows of width * 4 bytes that both grabs rely on.
    if (!t.root || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || t.root->root_depth < 24 ||
        bitsPerPixel(setup, t.root->root_depth) != 32)
        return std::nullopt;
    t.ratio = screen->devicePixelRatio();
    const QRect geometry = screen->geometry();
    t.x = qRound(geometry.x() * t.ratio);
    t.y = qRound(geometry.y() * t.ratio);
    // Qt's size is in logical pixels: a width of 1280 at a ratio of 1.5 gives 1920 here.
    t.width = qRound(geometry.width() * t.ratio);
    t.height = qRound(geometry.height() * t.ratio);
    // The server answers an image request that reaches outside the root window with an error, so
    // such a rectangle is refused beforehand.
    if (t.width <= 0 || t.height <= 0 || t.x < 0 || t.y < 0 || t.x + t.width > t.root->width_in_pixels ||
        t.y + t.height > t.root->height_in_pixels)
        return std::nullopt;
    return t;
}

// The picture format of a visual; 0 when the server lists none.
xcb_render_pictformat_t formatOfVisual(const xcb_render_query_pict_formats_reply_t* formats, xcb_visualid_t visual) {
    for (auto screens = xcb_render_query_pict_formats_screens_iterator(formats); screens.rem;
         xcb_render_pictscreen_next(&screens))
        for (auto depths = xcb_render_pictscreen_depths_iterator(screens.data); depths.rem;
             xcb_render_pictdepth_next(&depths))
            for (auto visuals = xcb_render_pictdepth_visuals_iterator(depths.data); visuals.rem;
                 xcb_render_pictvisual_next(&visuals))
                if (visuals.data->visual == visual) return visuals.data->format;
    return 0;
}

}  // namespace

std::function<QImage()> startReducedScreenGrab(QScreen* screen, int factor) {
    // The factor is checked first because it divides the size below.
    const std::optional<GrabTarget> where = factor >= 1 ? grabTarget(screen, &xcb_render_id) : std::nullopt;
    if (!where) return {};
    xcb_connection_t* c = where->c;
    const xcb_screen_t* root = where->root;
    const qreal ratio = where->ratio;
    const int x = where->x, y = where->y;
    // Whole blocks only: a width of 1366 at a factor of 4 gives 341, and the last 2 columns are
    // left out. A factor larger than the screen gives 0 and is refused.
    const int smallWidth = where->width / factor, smallHeight = where->height / factor;
    if (smallWidth <= 0 || smallHeight <= 0) return {};

    // Waits for the server, unlike the drawing requests further down, which are only queued.
    xcb_render_query_pict_formats_reply_t* formats =
        xcb_render_query_pict_formats_reply(c, xcb_render_query_pict_formats(c), nullptr);
    const xcb_render_pictformat_t format = formats ? formatOfVisual(formats, root->root_visual) : 0;
    std::free(formats);
    if (!format) return {};

    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    const xcb_render_picture_t source = xcb_generate_id(c), target = xcb_generate_id(c);
    // Checked: a failed step would leave the pixmap's undefined contents to be read back.
    std::array<xcb_void_cookie_t, 6> steps{};
    // The pixmap has the root's depth, so one picture format serves both source and target.
    steps[0] = xcb_create_pixmap_checked(c, root->root_depth, pixmap, root->root, std::uint16_t(smallWidth),
                                         std::uint16_t(smallHeight));
    // The windows on the screen, not only the root's own background.
    const std::uint32_t includeInferiors = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
    steps[1] = xcb_render_create_picture_checked(c, source, root->root, format, XCB_RENDER_CP_SUBWINDOW_MODE,
                                                 &includeInferiors);
    steps[2] = xcb_render_create_picture_checked(c, target, pixmap, format, 0, nullptr);
    // Each small pixel samples the screen at the centre of its block (16.16 fixed point).
    const auto fixed = [](int v) { return xcb_render_fixed_t(v * 65536); };
    // The matrix leads from a target position back to the screen: factor * position + origin. With
    // a factor of 4 and x = 1920, target pixel 10 has its centre at 10.5, which lands on 1962, the
    // middle of the block from 1960 to 1963.
    const xcb_render_transform_t scale{fixed(factor), 0, fixed(x), 0, fixed(factor), fixed(y), 0, 0, fixed(1)};
    steps[3] = xcb_render_set_picture_transform_checked(c, source, scale);
    static const char bilinear[] = "bilinear";
    steps[4] = xcb_render_set_picture_filter_checked(c, source, sizeof bilinear - 1, bilinear, 0, nullptr);
    steps[5] = xcb_render_composite_checked(c, XCB_RENDER_PICT_OP_SRC, source, XCB_NONE, target, 0, 0, 0, 0, 0, 0,
                                            std::uint16_t(smallWidth), std::uint16_t(smallHeight));
    // The server handles requests in order, so this reads the finished composite, and the
    // resources can be freed right after it without waiting for the reply.
    const auto cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0, std::uint16_t(smallWidth),
                                      std::uint16_t(smallHeight), ~0u);
    xcb_render_free_picture(c, source);
    xcb_render_free_picture(c, target);
    xcb_free_pixmap(c, pixmap);
    xcb_flush(c);
    const std::uint8_t depth = root->root_depth;
    return [c, cookie, steps, smallWidth, smallHeight, ratio, factor, depth] {
        QImage image;
        xcb_generic_error_t* error = nullptr;
        xcb_get_image_reply_t* reply = xcb_get_image_reply(c, cookie, &error);
        // Answered already: the reply above came after them.
        bool failed = false;
        // Goes on after a failure, because xcb keeps the error of a checked request until someone
        // collects it.
        for (const xcb_void_cookie_t step : steps)
            if (xcb_generic_error_t* stepError = xcb_request_check(c, step)) {
                std::free(stepError);
                failed = true;
            }
        const auto rowBytes = std::size_t(smallWidth) * 4;
        // The length is checked before copying, so that a short reply is never read past its end.
        if (reply && !error && !failed && reply->depth == depth &&
            std::size_t(xcb_get_image_data_length(reply)) >= rowBytes * std::size_t(smallHeight)) {
            image = QImage(smallWidth, smallHeight, QImage::Format_RGB32);
            const std::uint8_t* data = xcb_get_image_data(reply);
            for (int row = 0; row < smallHeight; ++row)
                std::memcpy(image.scanLine(row), data + rowBytes * std::size_t(row), rowBytes);
            // Keeps the logical size: 1920 pixels at ratio 1 become 480 at ratio 0.25, still 1920
            // wide to Qt.
            image.setDevicePixelRatio(ratio / factor);
        }
        std::free(reply);
        std::free(error);
        return image;
    };
}

SharedScreenGrabber::~SharedScreenGrabber() { release(); }

void SharedScreenGrabber::prepare(QScreen* screen) {
    if (prepareTried_ || data_) return;
    prepareTried_ = true;
    // The returned function is dropped here; pendingReply_ keeps the sequence number needed to
    // discard the answer.
    if (!start(screen)) return;
    // The answer only says the copy is done: nobody waits for it.
    xcb_discard_reply(static_cast<xcb_connection_t*>(connection_), pendingReply_);
    // This side's first touches, on a worker: what the copy writes is of no use.
    touching_ = workers_.run([data = data_, bytes = bytes_] { memory::touchPages(data, bytes); });
}

void SharedScreenGrabber::awaitTouchedPages() {
    if (touching_.valid()) touching_.get();
}

// The worker must be done before the memory is unmapped. Clearing data_ makes a second call
// harmless and has the next grab create a new segment.
void SharedScreenGrabber::release() {
    awaitTouchedPages();
    if (!data_) return;
    auto* c = static_cast<xcb_connection_t*>(connection_);
    xcb_shm_detach(c, segment_);
    xcb_flush(c);
    shmdt(data_);
    data_ = nullptr;
    bytes_ = 0;
}

std::function<QImage()> SharedScreenGrabber::start(QScreen* screen) {
    const std::optional<GrabTarget> where = grabTarget(screen, &xcb_shm_id);
    if (!where) return {};
    xcb_connection_t* c = where->c;
    const xcb_screen_t* root = where->root;
    const qreal ratio = where->ratio;
    const int x = where->x, y = where->y, width = where->width, height = where->height;
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;

    // The worker's zeros must not land on this copy.
    awaitTouchedPages();
    // Only the byte count matters, not the shape: 1920x1080 and 1080x1920 both take 8,294,400
    // bytes and can share a segment, since each grab passes its own width and height.
    if (!data_ || bytes_ != bytes || connection_ != c) {
        release();
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0) return {};
        void* data = shmat(id, nullptr, 0);
        const xcb_shm_seg_t segment = xcb_generate_id(c);
        // Waits for the server to attach, because the id is marked for removal next. A server that
        // cannot reach this memory reports it here.
        xcb_generic_error_t* error =
            data == reinterpret_cast<void*>(-1) ? nullptr
                                                : xcb_request_check(c, xcb_shm_attach_checked(c, segment, std::uint32_t(id), 0));
        // Removed now, freed once both sides have let go of it.
        shmctl(id, IPC_RMID, nullptr);
        // shmat reports failure as -1, not null. Both failure exits come after the removal, so
        // neither leaves a segment behind in the system.
        if (data == reinterpret_cast<void*>(-1)) return {};
        if (error) {
            std::free(error);
            shmdt(data);
            return {};
        }
        // Stored only once both sides are attached, so a failure above leaves data_ null.
        connection_ = c;
        segment_ = segment;
        data_ = data;
        bytes_ = bytes;
    }
    const auto cookie = xcb_shm_get_image(c, root->root, std::int16_t(x), std::int16_t(y), std::uint16_t(width),
                                          std::uint16_t(height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0);
    pendingReply_ = cookie.sequence;
    xcb_flush(c);
    const std::uint8_t depth = root->root_depth;
    return [c, cookie, data = data_, width, height, ratio, depth] {
        QImage image;
        xcb_generic_error_t* error = nullptr;
        auto* reply = xcb_shm_get_image_reply(c, cookie, &error);
        if (reply && !error && reply->depth == depth) {
            // Wraps the segment without copying or owning it; the reply freed below holds no
            // pixels.
            image = QImage(static_cast<uchar*>(data), width, height, width * 4, QImage::Format_RGB32);
            image.setDevicePixelRatio(ratio);
        }
        std::free(reply);
        std::free(error);
        return image;
    };
}
