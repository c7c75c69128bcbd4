/*
 * Sends notices to the desktop's notification service over D-Bus and brings the answer to a
 * question back to its callbacks. A plain notice is a single message sent without waiting. A
 * question takes a chain of asynchronous steps: the service's capabilities are asked for, the
 * notice is sent, and the id in the reply becomes the key under which the question waits in
 * asked_. The service's two signals then take it out again, so each stored question is answered at
 * most once.
 */
#include "platform/linux/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <cstdlib>
#include <cstring>

void DesktopNotifier::notify(const std::string& summary, const std::string& body) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Notify's signature fixes the order and types, so the 0 must be unsigned. As the id to
    // replace, 0 means a new notice; the -1 at the end leaves the display time to the service.
    call << QStringLiteral("Tilora") << 0u << QStringLiteral("dialog-error") << QString::fromStdString(summary)
         << QString::fromStdString(body) << QStringList() << QVariantMap() << -1;
    // Not waited for: no service, no notice.
    QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
}

namespace {
const QString notifications = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString yesKey = QStringLiteral("yes"), noKey = QStringLiteral("no"), clickKey = QStringLiteral("default");
}  // namespace

void DesktopNotifier::listen() {
    // Keeps later questions from connecting the slots again, which would deliver each signal more
    // than once.
    if (listening_) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    listening_ = bus.connect(notifications, notificationsPath, notifications, QStringLiteral("ActionInvoked"), this,
                             SLOT(onActionInvoked(uint, QString))) &&
                 bus.connect(notifications, notificationsPath, notifications, QStringLiteral("NotificationClosed"),
                             this, SLOT(onClosed(uint, uint)));
}

void DesktopNotifier::ask(const std::string& summary, const std::string& body, Question question) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The notifier is both the watcher's parent and the connection's context, so no reply reaches
    // the lambda once the notifier is gone.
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
                if (actions) {
                    // Subscribed before Notify goes out, so that even a quick answer finds the
                    // slots connected.
                    listen();
                    // A flat list of key and label pairs: six strings make three actions, two of
                    // them labelled with the yes text.
                    actionList = {yesKey, QString::fromStdString(question.yes), noKey, QString::fromStdString(question.no),
                                  clickKey, QString::fromStdString(question.yes)};
                }
                QDBusMessage call = QDBusMessage::createMethodCall(notifications, notificationsPath, notifications,
                                                                   QStringLiteral("Notify"));
                call << QStringLiteral("Tilora") << 0u << QStringLiteral("input-keyboard")
                     << QString::fromStdString(summary) << QString::fromStdString(body) << actionList << QVariantMap()
                     << -1;
                // Without buttons no answer can come back, so the notice is sent and the question
                // with its callbacks is let go.
                if (!actions) {
                    QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
                    return;
                }
                auto* sent = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
                connect(sent, &QDBusPendingCallWatcher::finished, this,
                        [this, question = std::move(question)](QDBusPendingCallWatcher* watcher) mutable {
                            watcher->deleteLater();
                            const QDBusPendingReply<uint> id = *watcher;
                            // The id is known only from this reply. If Notify fails, the question
                            // is dropped and neither callback runs.
                            if (!id.isError()) asked_[id.value()] = std::move(question);
                        });
            });
}

void DesktopNotifier::onActionInvoked(uint id, const QString& key) {
    // The signal also reports notices that other programs sent; an id not in asked_ is ignored.
    const auto it = asked_.find(id);
    if (it == asked_.end()) return;
    // Taken out of the map before a callback runs, so the callback may ask a new question, and the
    // close signal for this notice finds nothing left.
    const Question question = std::move(it->second);
    asked_.erase(it);
    if ((key == yesKey || key == clickKey) && question.accepted) question.accepted();
    if (key == noKey && question.declined) question.declined();
}

// Closing a notice is not an answer: the question is forgotten without calling accepted or
// declined.
void DesktopNotifier::onClosed(uint id, uint) { asked_.erase(id); }
