// Stands in for the desktop in e2e tests: a notification service and a file
// manager on the session bus, and a listener of the startup-notification
// messages sent to the X root. Each call or message is one line of its file.
// usage: tilora_fake_desktop NOTIFICATIONS_FILE FILE_MANAGER_FILE STARTUP_FILE
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QSocketNotifier>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// Opens and closes the file for each line, so a line has left the process's buffers by the time
// the call returns and a test can read the file while this program is still running.
void append(const QString& file, const QString& line) {
    QFile out(file);
    if (out.open(QIODevice::Append | QIODevice::Text)) out.write((line + "\n").toUtf8());
}

// Answers every call on its path and writes "Member arg|arg|..." to its file.
class Recorder : public QDBusVirtualObject {
public:
    explicit Recorder(QString file) : file_(std::move(file)) {}
    QString introspect(const QString&) const override { return {}; }
    // Handles the calls to both services alike: the call is written down first and answered after,
    // so a caller that has its reply can already find the line in the file.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QStringList args;
        // A string list is joined with commas, and a value with no string form, such as the hints
        // map, leaves an empty field, so the later arguments keep their places. A notice might
        // read "Notify app|0|icon|Title|Text|ok,OK||-1".
        for (const QVariant& a : message.arguments())
            args << (a.canConvert<QStringList>() && a.typeId() == QMetaType::QStringList ? a.toStringList().join(',')
                                                                                           : a.toString());
        append(file_, message.member() + " " + args.join('|'));
        QDBusMessage reply = message.createReply();
        // Notify must return a notification id, and it is 1 for each notice. Other members get an
        // empty reply, which still ends the caller's wait.
        if (message.member() == QLatin1String("Notify")) reply << 1u;
        connection.send(reply);
        // True tells Qt the message was handled; on false it would answer the caller with an error
        // of its own.
        return true;
    }

private:
    QString file_;
};

// Waits for the server's answer. The 0 asks for the atom to be created if nobody has used the name
// yet, so the comparison works even when this program starts before any sender. The reply belongs
// to the caller, hence the free.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: tilora_fake_desktop NOTIFICATIONS FILE_MANAGER STARTUP\n", stderr);
        return 2;
    }
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Recorder notifications(QString::fromLocal8Bit(argv[1])), fileManager(QString::fromLocal8Bit(argv[2]));
    // The objects are registered before the names, so a client that sees a name appear finds its
    // object already answering. The first failure ends the chain.
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications) ||
        !bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications")) ||
        !bus.registerService(QStringLiteral("org.freedesktop.FileManager1"))) {
        std::fputs("tilora_fake_desktop: cannot take the bus names\n", stderr);
        return 1;
    }

    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even on failure, so the error has to be asked for.
    if (xcb_connection_has_error(x)) {
        std::fputs("tilora_fake_desktop: no X display\n", stderr);
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    // Startup messages are sent to the root window under the property-change mask, so the server
    // delivers them only to clients that selected it there.
    const std::uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, mask);
    const xcb_atom_t begin = atom(x, "_NET_STARTUP_INFO_BEGIN"), more = atom(x, "_NET_STARTUP_INFO");
    xcb_flush(x);
    const QString startupFile = QString::fromLocal8Bit(argv[3]);
    std::map<xcb_window_t, std::string> pending;  // messages in pieces, by sending window
    QSocketNotifier readable(xcb_get_file_descriptor(x), QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, [&] {
        // Drains the queue until it is empty: one wake-up may stand for several events, and those
        // xcb has already read from the socket would not wake the notifier again.
        while (xcb_generic_event_t* e = xcb_poll_for_event(x)) {
            // The top bit marks events made with SendEvent, as these messages are: 161 & 0x7f
            // gives 33, a client message.
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                if (m->format == 8 && (m->type == begin || m->type == more)) {
                    std::string& text = pending[m->window];
                    // A new beginning drops what an unfinished message from the same window left
                    // behind.
                    if (m->type == begin) text.clear();
                    const char* bytes = reinterpret_cast<const char*>(m->data.data8);
                    // Each piece carries 20 bytes and a zero byte ends the text. 45 bytes come as
                    // 20, 20 and 5, and the short piece completes the line; 40 bytes need a third
                    // piece that starts with the zero.
                    const std::size_t n = strnlen(bytes, 20);
                    text.append(bytes, n);
                    if (n < 20) {
                        append(startupFile, QString::fromStdString(text));
                        pending.erase(m->window);
                    }
                }
            }
            std::free(e);
        }
    });
    // Printed once the names are owned and the listener is connected, so a test can wait for it.
    // The flush matters because output to a pipe is held in a buffer.
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
