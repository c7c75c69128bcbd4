/*
 * Reaches the desktop over two channels: the session bus for showing files and for notifications,
 * and an X11 connection of its own for startup feedback. beginStartup opens that connection on
 * first use, announces a launch and returns the id that cancelStartup later withdraws. A question
 * travels through a chain of asynchronous replies: first the notification server's capabilities,
 * then the new notification's id, under which its callbacks wait until a signal answers or closes
 * it.
 */
#include "platform/qt/DesktopWorkspace.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/wayland/WaylandSession.h"
#include "platform/x11/X11Connection.h"

DesktopWorkspace::DesktopWorkspace(SystemLog* log) : LinuxWorkspace(log) {}

DesktopWorkspace::~DesktopWorkspace() {
    // Closing the connection also frees startupWindow_ on the server, so the window needs no
    // destroy call of its own.
    if (startupConnection_) xcb_disconnect(startupConnection_);
}

void DesktopWorkspace::revealInFileManager(const std::string& path) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000));
    // No file manager answers on the bus: the folder, with the desktop's opener.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [this, path](QDBusPendingCallWatcher* w) {
        // Any error lands here, including no reply within the 5000 ms given above.
        if (w->isError()) LinuxWorkspace::revealInFileManager(path);
        w->deleteLater();
    });
}

// Announces a launch and returns the variable and value that identify it; nullopt means that
// nothing was announced. It blocks until the X server has answered with its time.
std::optional<LinuxWorkspace::StartupIdentity> DesktopWorkspace::beginStartup(const StartupRequest& request) {
    // Wayland's XDG activation needs a protocol binding of its own: no feedback there.
    if (wayland::nativeSession() || !std::getenv("DISPLAY")) return std::nullopt;
    // Connection and window are made once and kept for later launches.
    if (!startupConnection_) {
        startupConnection_ = xcb_connect(nullptr, nullptr);
        // xcb_connect returns an object even when it fails, and that object must still be
        // released. Resetting the pointer lets the next launch try again and keeps the destructor
        // from disconnecting twice.
        if (xcb_connection_has_error(startupConnection_)) {
            xcb_disconnect(startupConnection_);
            startupConnection_ = nullptr;
            return std::nullopt;
        }
        // A window of its own sends the messages, and tells the server's time.
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(startupConnection_)).data;
        startupWindow_ = xcb_generate_id(startupConnection_);
        // Without this mask the server would send no property event, and the wait for the time
        // below would not end.
        const std::uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_create_window(startupConnection_, XCB_COPY_FROM_PARENT, startupWindow_, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, mask);
    }
    // The server's time now: a change of one of the window's properties carries it.
    xcb_atom_t stamp = x11::atom(startupConnection_, "_TILORA_TIME");
    // Appending zero bytes leaves the property's contents as they are, yet the server still
    // reports a change, stamped with its time.
    xcb_change_property(startupConnection_, XCB_PROP_MODE_APPEND, startupWindow_, stamp, XCB_ATOM_STRING, 8, 0, "");
    // The request must leave the buffer before the wait, or there would be nothing to wait for.
    xcb_flush(startupConnection_);
    std::uint32_t time = 0;
    // Events of other kinds are freed and skipped. A lost connection yields null, which ends the
    // loop with the time still 0.
    while (xcb_generic_event_t* event = xcb_wait_for_event(startupConnection_)) {
        // The top bit only marks events sent by another client, so it is masked off before the
        // comparison.
        const bool found = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        if (found) time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
        std::free(event);
        if (found) break;
    }
    char host[256] = {};
    // One byte is held back so that the zeroed buffer stays terminated even when the name is cut
    // short.
    gethostname(host, sizeof host - 1);
    // Process, host and a counter raised for each launch keep ids apart: the first launch of
    // "gimp" by process 4242 on host "desk" at time 98765 gives
    // "tilora-4242-desk-gimp-1_TIME98765".
    const std::string id = "tilora-" + std::to_string(getpid()) + "-" + host + "-" + request.binary + "-" +
                           std::to_string(++launches_) + "_TIME" + std::to_string(time);
    std::string message = "new: ID=" + x11::startupQuoted(id) + " NAME=" + x11::startupQuoted(request.name) + " BIN=" + x11::startupQuoted(request.binary) +
                          " SCREEN=" + std::to_string(x11::displayScreen());
    // The optional keys are left out altogether when the request has no value for them.
    if (!request.icon.empty()) message += " ICON=" + x11::startupQuoted(request.icon);
    if (!request.wmClass.empty()) message += " WMCLASS=" + x11::startupQuoted(request.wmClass);
    if (!request.applicationId.empty()) message += " APPLICATION_ID=" + x11::startupQuoted(request.applicationId);
    sendStartupMessage(message);
    return StartupIdentity{"DESKTOP_STARTUP_ID", id};
}

// Must be given the identity from beginStartup: the message is matched to the launch by its id
// alone.
void DesktopWorkspace::cancelStartup(const StartupIdentity& identity) { sendStartupMessage("remove: ID=" + x11::startupQuoted(identity.value)); }

void DesktopWorkspace::sendStartupMessage(const std::string& message) {
    if (!startupConnection_) return;
    x11::sendStartupInfo(startupConnection_, startupWindow_, x11::atom(startupConnection_, "_NET_STARTUP_INFO_BEGIN"),
                         x11::atom(startupConnection_, "_NET_STARTUP_INFO"), message);
}

void DesktopNotifier::notify(const std::string& summary, const std::string& body) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The D-Bus signature depends on these C++ types: 0u has to be unsigned (no earlier
    // notification is replaced) and -1 signed (the server picks the display time).
    call << QStringLiteral("Tilora") << 0u << QStringLiteral("dialog-error") << QString::fromStdString(summary)
         << QString::fromStdString(body) << QStringList() << QVariantMap() << -1;
    // Not waited for: no service, no notice.
    QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
}

namespace {
const QString notifications = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");
// Keys that ActionInvoked hands back. "default" is the one the notification standard reserves for
// a click on the notification itself.
const QString yesKey = QStringLiteral("yes"), noKey = QStringLiteral("no"), clickKey = QStringLiteral("default");
}  // namespace

// Subscribes to the answers once; after both connections have succeeded, further calls return at
// once.
void DesktopNotifier::listen() {
    if (listening_) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    listening_ = bus.connect(notifications, notificationsPath, notifications, QStringLiteral("ActionInvoked"), this,
                             SLOT(onActionInvoked(uint, QString))) &&
                 bus.connect(notifications, notificationsPath, notifications, QStringLiteral("NotificationClosed"),
                             this, SLOT(onClosed(uint, uint)));
}

// Returns before anything is shown. Each watcher has the notifier as its parent and context, so no
// step of the chain runs after the notifier is gone.
void DesktopNotifier::ask(const std::string& summary, const std::string& body, Question question) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto* capabilities = new QDBusPendingCallWatcher(
        bus.asyncCall(QDBusMessage::createMethodCall(notifications, notificationsPath, notifications,
                                                     QStringLiteral("GetCapabilities"))),
        this);
    connect(capabilities, &QDBusPendingCallWatcher::finished, this,
            [this, summary, body, question = std::move(question)](QDBusPendingCallWatcher* watcher) mutable {
                watcher->deleteLater();
                const QDBusPendingReply<QStringList> reply = *watcher;
                if (reply.isError()) return;  // no service, no notice
                const bool actions = reply.value().contains(QStringLiteral("actions"));
                QStringList actionList;
                // A server without actions could never return an answer, so the text is shown
                // without buttons and neither callback of the question runs.
                if (actions) {
                    // Connected before Notify is sent, so that no answer can precede the
                    // subscription.
                    listen();
                    // The list alternates key and label. The click entry carries the label of yes
                    // because it counts as yes.
                    actionList = {yesKey, QString::fromStdString(question.yes), noKey, QString::fromStdString(question.no),
                                  clickKey, QString::fromStdString(question.yes)};
                }
                QDBusMessage call = QDBusMessage::createMethodCall(notifications, notificationsPath, notifications,
                                                                   QStringLiteral("Notify"));
                call << QStringLiteral("Tilora") << 0u << QStringLiteral("input-keyboard")
                     << QString::fromStdString(summary) << QString::fromStdString(body) << actionList << QVariantMap()
                     << -1;
                if (!actions) {
                    QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
                    return;
                }
                auto* sent = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
                connect(sent, &QDBusPendingCallWatcher::finished, this,
                        [this, question = std::move(question)](QDBusPendingCallWatcher* watcher) mutable {
                            watcher->deleteLater();
                            const QDBusPendingReply<uint> id = *watcher;
                            // The id is known only from this reply. If sending failed, the
                            // question is dropped without calling either callback.
                            if (!id.isError()) asked_[id.value()] = std::move(question);
                        });
            });
}

void DesktopNotifier::onActionInvoked(uint id, const QString& key) {
    const auto it = asked_.find(id);
    // The signals also report notifications that belong to other programs; their ids are not found
    // here.
    if (it == asked_.end()) return;
    // Taken out of the map before a callback runs, so a callback may ask a new question, and the
    // close signal that follows finds nothing left.
    const Question question = std::move(it->second);
    asked_.erase(it);
    if ((key == yesKey || key == clickKey) && question.accepted) question.accepted();
    if (key == noKey && question.declined) question.declined();
}

// Closing without a choice is no answer: the question is forgotten and neither callback runs.
// Erasing an unknown id does nothing.
void DesktopNotifier::onClosed(uint id, uint) { asked_.erase(id); }
