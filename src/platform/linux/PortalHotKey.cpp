/*
 * Binds one global shortcut through a chain of asynchronous D-Bus calls. registerHotKey sends
 * CreateSession, whose Response reaches sessionCreated; that sends BindShortcuts, whose Response
 * reaches shortcutsBound; answer then reports the outcome once. Presses arrive separately in
 * activated, which checks them against the session. One request is followed at a time, in
 * requestPath_ and requestSlot_, so the steps must run one after another, and they need a running
 * Qt event loop.
 */
#ifndef __APPLE__
#include "platform/linux/PortalHotKey.h"
#include "formats/base/Text.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <algorithm>

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// One entry of BindShortcuts' a(sa{sv}).
struct PortalShortcut {
    // The members are streamed in this order, which has to match the (sa{sv}) structure on the
    // wire.
    QString id;
    QVariantMap properties;
};
using PortalShortcuts = QList<PortalShortcut>;
}  // namespace

// The macro has to stand at global scope, hence the break in the unnamed namespace. It lets both
// types travel inside a QVariant.
Q_DECLARE_METATYPE(PortalShortcut)
Q_DECLARE_METATYPE(PortalShortcuts)

namespace {
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}
// Must read the fields in the order the operator above writes them; Qt D-Bus uses the pair for
// single entries and for the list.
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// Unique within the process. In a first registration the session takes "tilora1", the
// CreateSession request "tilora2" and the BindShortcuts request "tilora3".
QString uniqueToken() {
    static int counter = 0;
    return QStringLiteral("tilora%1").arg(++counter);
}
}  // namespace

const char* const PortalHotKeyService::shortcutId = "toggle-launcher";
const char* const PortalHotKeyService::applicationId = "tilora";

// The text is a translation key, not yet translated. A refusal with response 2 has status -12 and
// takes the default text.
const char* PortalHotKeyService::refusalReason(int status) const {
    switch (status) {
    case noPortal: return text::translatable("デスクトップにショートカットのポータルがありません");
    case callFailed: return text::translatable("デスクトップのポータルがショートカットに応じません");
    case refusedBase - 1: return text::translatable("ショートカットの確認が取り消されました");
    case nothingBound: return text::translatable("デスクトップのポータルがショートカットを割り当てませんでした");
    default: return text::translatable("デスクトップのポータルがショートカットを断りました");
    }
}

PortalHotKeyService::PortalHotKeyService(QDBusConnection bus) : bus_(std::move(bus)) {
    // Without registration Qt D-Bus could not marshal the shortcuts. The entry comes before the
    // list, whose signature is built from it.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<PortalShortcuts>();
}

PortalHotKeyService::~PortalHotKeyService() {
    // On a lost connection there is neither a subscription nor a session left to undo.
    if (!bus_.isConnected()) return;
    bus_.disconnect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
                    SLOT(activated(QDBusMessage)));
    if (!requestPath_.isEmpty())
        bus_.disconnect(portalService, requestPath_, requestInterface, QStringLiteral("Response"), this, requestSlot_);
    // Closing the session releases its shortcuts.
    if (!session_.isEmpty())
        bus_.send(QDBusMessage::createMethodCall(portalService, session_, sessionInterface, QStringLiteral("Close")));
}

// Only the space key has a trigger. The modifiers come in a fixed order: command with shift gives
// "CTRL+SHIFT+space", and command with control gives a single "CTRL+".
QString PortalHotKeyService::triggerFor(std::uint32_t keyCode, std::uint32_t modifiers) {
    if (keyCode != HotKeyService::spaceKey) return {};
    QString trigger;
    // Command is read as Ctrl, as everywhere else in the program.
    if (modifiers & (HotKeyService::commandModifier | HotKeyService::controlModifier)) trigger += QStringLiteral("CTRL+");
    if (modifiers & HotKeyService::shiftModifier) trigger += QStringLiteral("SHIFT+");
    if (modifiers & HotKeyService::optionModifier) trigger += QStringLiteral("ALT+");
    return trigger + QStringLiteral("space");
}

int PortalHotKeyService::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, std::function<void()> pressed,
                                        std::function<void(int)> answeredLater) {
    // The checks up to the trigger fail by return value alone; answeredLater is not called for
    // them.
    QDBusConnectionInterface* busInterface = bus_.isConnected() ? bus_.interface() : nullptr;
    if (!busInterface) return noPortal;
    // Not running yet (early in a session): the bus starts it for the first
    // call, where it can be activated.
    if (!busInterface->isServiceRegistered(portalService).value() &&
        !busInterface->activatableServiceNames().value().contains(portalService))
        return noPortal;
    trigger_ = triggerFor(keyCode, modifiers);
    if (trigger_.isEmpty()) return callFailed;
    pressed_ = std::move(pressed);
    answeredLater_ = std::move(answeredLater);
    // Subscribed before the session exists, so that no press can slip by between binding and
    // listening.
    bus_.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
                 SLOT(activated(QDBusMessage)));
    // A program outside a sandbox tells the portal its application id, which
    // it finds the desktop file by; a portal without the registry answers an
    // error, which changes nothing. The bus keeps the order: it comes first.
    QDBusMessage registration = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.host.portal.Registry"), QStringLiteral("Register"));
    registration << QString::fromLatin1(applicationId) << QVariantMap();
    bus_.send(registration);
    QVariantMap options;
    options.insert(QStringLiteral("session_handle_token"), uniqueToken());
    request(QStringLiteral("CreateSession"), {}, options, SLOT(sessionCreated(uint, QVariantMap)));
    // Zero means only that the request is under way; the verdict comes through answeredLater.
    return 0;
}

void PortalHotKeyService::request(const QString& method, QList<QVariant> arguments, QVariantMap options,
                                  const char* answered) {
    // The Request object's path is known before the call, so its Response
    // cannot come before we listen: /org/freedesktop/portal/desktop/request/SENDER/TOKEN.
    const QString token = uniqueToken();
    // The path uses the bus name without its colon and with underscores for dots: ":1.42" becomes
    // "1_42", so the token "tilora2" gives a path ending in "request/1_42/tilora2".
    QString sender = bus_.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    // The former request is finished with; dropping its subscription keeps a single Response
    // connection.
    if (!requestPath_.isEmpty())
        bus_.disconnect(portalService, requestPath_, requestInterface, QStringLiteral("Response"), this, requestSlot_);
    requestPath_ = portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    // Kept because a later disconnect has to name the same slot.
    requestSlot_ = answered;
    bus_.connect(portalService, requestPath_, requestInterface, QStringLiteral("Response"), this, answered);

    // The portal builds the request path from this token, so it must be the one used above.
    options.insert(QStringLiteral("handle_token"), token);
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, method);
    // The options map goes last, as the portal's methods expect it.
    arguments.append(options);
    call.setArguments(arguments);
    // The reply to the call carries only the Request path or an error; the result itself comes as
    // the Response signal. With this object as parent, a pending watcher goes when the service
    // does.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) return answer(callFailed);
        // An older portal may choose another path: follow it.
        const QString path = reply.value().path();
        if (!path.isEmpty() && path != requestPath_) {
            bus_.disconnect(portalService, requestPath_, requestInterface, QStringLiteral("Response"), this,
                            requestSlot_);
            requestPath_ = path;
            bus_.connect(portalService, requestPath_, requestInterface, QStringLiteral("Response"), this, requestSlot_);
        }
    });
}

void PortalHotKeyService::sessionCreated(uint response, const QVariantMap& results) {
    if (response != 0) return answer(refusedBase - static_cast<int>(response));
    // A string by the portal's documentation; some portals send an object path.
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    // Stored before binding, as activated compares signals with it and the destructor closes it.
    session_ = handle.metaType() == QMetaType::fromType<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path() : handle.toString();
    if (session_.isEmpty()) return answer(callFailed);

    QVariantMap properties;
    properties.insert(QStringLiteral("description"), QString::fromStdString(text::localized("Tilora を表示・非表示")));
    // A wish only: the desktop or the user may settle on another key.
    properties.insert(QStringLiteral("preferred_trigger"), trigger_);
    const PortalShortcuts shortcuts{{QString::fromLatin1(shortcutId), properties}};
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts), QString()}, {},
            SLOT(shortcutsBound(uint, QVariantMap)));
}

void PortalHotKeyService::shortcutsBound(uint response, const QVariantMap& results) {
    if (response != 0) return answer(refusedBase - static_cast<int>(response));
    // Success with no shortcut in the answer binds nothing (a portal that
    // could not place the application, for one).
    const QVariant shortcuts = results.value(QStringLiteral("shortcuts"));
    PortalShortcuts bound;
    // A nested D-Bus value arrives still marshalled, as a QDBusArgument. When the key is missing,
    // bound stays empty and the answer is nothingBound.
    if (shortcuts.canConvert<QDBusArgument>()) shortcuts.value<QDBusArgument>() >> bound;
    const bool ours = std::any_of(bound.begin(), bound.end(),
                                  [](const PortalShortcut& s) { return s.id == QLatin1String(shortcutId); });
    answer(ours ? 0 : nothingBound);
}

void PortalHotKeyService::activated(const QDBusMessage& signal) {
    // Activated(o session_handle, s shortcut_id, t timestamp, a{sv} options)
    const QList<QVariant> arguments = signal.arguments();
    // A press that overtakes the binding's answer still counts, since answered_ is false then;
    // after a failure presses are dropped.
    if ((answered_ && !bound_) || session_.isEmpty() || arguments.size() < 2) return;
    // The subscription is not limited to one session, so both the session and the shortcut must
    // match.
    if (arguments[0].value<QDBusObjectPath>().path() != session_ || arguments[1].toString() != QLatin1String(shortcutId))
        return;
    if (pressed_) pressed_();
}

void PortalHotKeyService::answer(int status) {
    // The first outcome stands, so the caller hears one status even if a call error and a Response
    // both arrive.
    if (answered_) return;
    answered_ = true;
    // Set before the callback, which may already depend on presses being accepted.
    bound_ = status == 0;
    if (answeredLater_) answeredLater_(status);
}
#endif
