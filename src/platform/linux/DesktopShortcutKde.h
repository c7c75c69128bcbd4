#pragma once
// KDE Plasma's global shortcuts through KGlobalAccel's D-Bus service, on X11
// and Wayland alike: the component "tilora" with its action "toggle" on
// Alt+Space; the service's press signal reaches the program.
#include <QDBusConnection>
#include <QObject>

#include "platform/DesktopShortcut.h"

class DesktopShortcutKde : public QObject, public DesktopShortcut {
    Q_OBJECT
public:
    explicit DesktopShortcutKde(QDBusConnection bus);
    std::string holder() override;
    bool startsTilora() override;
    Change giveAltSpace() override;
    void deliverPresses(std::function<void()> pressed) override;

    // The action's id as KGlobalAccel keeps it: component, action, and their names to show.
    static QStringList actionId();

private slots:
    void onPressed(const QString& component, const QString& action, qlonglong timestamp);

private:
    QDBusConnection bus_;
    std::function<void()> pressed_;
};
