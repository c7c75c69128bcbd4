#pragma once
// Global shortcut on Wayland through the desktop's GlobalShortcuts portal
// (org.freedesktop.portal.Desktop on the session bus): a session is created,
// the shortcut bound with its preferred trigger, and the portal's Activated
// signal reports the presses. Every call is asynchronous; a refusal arrives
// later through failedLater.
//
// Statuses: -1 when there is no portal on the session bus (nor an X11
// connection, or this service would not be used); -2 when a portal call
// fails (an error reply, for example a portal without this interface);
// -10 - response when the portal answers a request with a non-zero response
// (-11 cancelled by the user, -12 any other refusal); -13 when it answers the
// binding with success and an empty list of shortcuts (nothing was bound).
// A portal that is not running but can be activated is started by the bus.
#ifndef __APPLE__
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>
#include <functional>

#include "platform/HotKeyService.h"

class QDBusPendingCallWatcher;

class PortalHotKeyService : public QObject, public HotKeyService {
    Q_OBJECT
public:
    static constexpr int noPortal = -1;
    static constexpr int callFailed = -2;
    static constexpr int refusedBase = -10;
    static constexpr int nothingBound = -13;
    // The application id the portal is told: the desktop file's name.
    static const char* const applicationId;
    // The shortcut's identity within the session.
    static const char* const shortcutId;

    explicit PortalHotKeyService(QDBusConnection bus);
    ~PortalHotKeyService() override;

    int registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, std::function<void()> pressed,
                       std::function<void(int status)> answeredLater) override;
    bool answersLater() const override { return true; }
    const char* refusalReason(int status) const override;

    // The trigger in the portal's notation ("ALT+space"), empty for a key it cannot name.
    static QString triggerFor(std::uint32_t keyCode, std::uint32_t modifiers);

private slots:
    void sessionCreated(uint response, const QVariantMap& results);
    void shortcutsBound(uint response, const QVariantMap& results);
    void activated(const QDBusMessage& signal);

private:
    // Calls a portal method that answers through a Request object; `answered`
    // (a slot's signature) receives its Response signal.
    void request(const QString& method, QList<QVariant> arguments, QVariantMap options, const char* answered);
    void answer(int status);

    QDBusConnection bus_;
    QString trigger_;
    QString session_;
    QString requestPath_;
    const char* requestSlot_ = nullptr;
    std::function<void()> pressed_;
    std::function<void(int)> answeredLater_;
    bool answered_ = false;
    bool bound_ = false;
};
#endif
