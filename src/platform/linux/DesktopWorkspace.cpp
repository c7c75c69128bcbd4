/*
 * Asks the desktop's file manager over the session bus to show an item, and falls back to the base
 * class when the reply is an error. The call is asynchronous, so the method returns before either
 * has happened.
 */
#include "platform/linux/DesktopWorkspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QUrl>

DesktopWorkspace::DesktopWorkspace(SystemLog* log) : LinuxWorkspace(log) {}

DesktopWorkspace::~DesktopWorkspace() = default;

void DesktopWorkspace::revealInFileManager(const std::string& path) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded)} << QString();
    // No reply within 5000 ms counts as an error too.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000));
    // No file manager answers on the bus: the folder, with the desktop's opener.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [this, path](QDBusPendingCallWatcher* w) {
        if (w->isError()) LinuxWorkspace::revealInFileManager(path);
        w->deleteLater();
    });
}
