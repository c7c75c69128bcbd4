#include "platform/linux/DesktopShortcutKde.h"

#include <QDBusMessage>
#include <QDBusReply>

#include "formats/base/Text.h"

namespace {
const QString service = QStringLiteral("org.kde.kglobalaccel");
const QString path = QStringLiteral("/kglobalaccel");
const QString interface = QStringLiteral("org.kde.KGlobalAccel");
const QString componentInterface = QStringLiteral("org.kde.kglobalaccel.Component");
// Qt's key code of Alt+Space, as KGlobalAccel keeps keys (Qt::ALT | Qt::Key_Space).
constexpr int altSpace = 0x08000000 | 0x20;
// setShortcut's flags: SetPresent (the action is there to be pressed) and
// NoAutoloading (the key given, not one saved earlier).
constexpr uint setPresent = 2, noAutoloading = 4;
constexpr int waitMs = 3000;

QDBusMessage call(const QString& method) { return QDBusMessage::createMethodCall(service, path, interface, method); }
}  // namespace

DesktopShortcutKde::DesktopShortcutKde(QDBusConnection bus) : bus_(std::move(bus)) {}

QStringList DesktopShortcutKde::actionId() {
    return {QStringLiteral("tilora"), QStringLiteral("toggle"), QStringLiteral("Tilora"),
            QString::fromStdString(text::localized("Tilora を表示・非表示"))};
}

std::string DesktopShortcutKde::holder() {
    QDBusMessage ask = call(QStringLiteral("action"));
    ask << altSpace;
    const QDBusReply<QStringList> reply = bus_.call(ask, QDBus::Block, waitMs);
    // [component, action, component's name, action's name]
    if (!reply.isValid() || reply.value().size() < 4 || reply.value()[0] == QStringLiteral("tilora")) return {};
    const QStringList id = reply.value();
    return (id[2].isEmpty() ? id[0] : id[2]).toStdString() + " (" + (id[3].isEmpty() ? id[1] : id[3]).toStdString() + ")";
}

bool DesktopShortcutKde::startsTilora() {
    QDBusMessage ask = call(QStringLiteral("shortcut"));
    ask << actionId();
    const QDBusReply<QList<int>> reply = bus_.call(ask, QDBus::Block, waitMs);
    return reply.isValid() && !reply.value().isEmpty() && reply.value().first() != 0;
}

DesktopShortcut::Change DesktopShortcutKde::giveAltSpace() {
    Change change;
    QDBusMessage registration = call(QStringLiteral("doRegister"));
    registration << actionId();
    QDBusMessage set = call(QStringLiteral("setShortcut"));
    set << actionId() << QVariant::fromValue(QList<int>{altSpace}) << (setPresent | noAutoloading);
    const QDBusMessage registered = bus_.call(registration, QDBus::Block, waitMs);
    const QDBusReply<QList<int>> bound = registered.type() == QDBusMessage::ErrorMessage
                                             ? QDBusReply<QList<int>>(registered)
                                             : QDBusReply<QList<int>>(bus_.call(set, QDBus::Block, waitMs));
    if (!bound.isValid()) {
        change.error = text::localized("KDE のショートカットのサービス (KGlobalAccel) に届きませんでした");
        return change;
    }
    // Another action keeps a key it holds: the service answers with none.
    if (bound.value().isEmpty() || bound.value().first() != altSpace) {
        change.error = text::localized("KDE のショートカットのサービスが Alt+Space を割り当てませんでした");
        return change;
    }
    change.done = true;
    change.changed = text::localized("KDE のショートカットに、Alt+Space で Tilora を表示・非表示する「Tilora」を加えました。");
    change.undo = text::localized(
        "元に戻すには、システム設定の「ショートカット」で「Tilora」を選び、そのショートカットを削除してください。");
    return change;
}

void DesktopShortcutKde::deliverPresses(std::function<void()> pressed) {
    pressed_ = std::move(pressed);
    // The component's object exists once the action was registered: at this
    // start after a yes, or at a later start, the registration tells the
    // service the action is present again.
    QDBusMessage registration = call(QStringLiteral("doRegister"));
    registration << actionId();
    bus_.call(registration, QDBus::NoBlock);
    bus_.connect(service, QStringLiteral("/component/tilora"), componentInterface,
                 QStringLiteral("globalShortcutPressed"), this, SLOT(onPressed(QString, QString, qlonglong)));
}

void DesktopShortcutKde::onPressed(const QString& component, const QString& action, qlonglong) {
    if (component == QStringLiteral("tilora") && action == QStringLiteral("toggle") && pressed_) pressed_();
}
