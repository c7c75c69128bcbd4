// A notification service for e2e tests that lists the "actions" capability:
// each Notify is one line "summary|body|action keys" of its file, and a
// notice offering the action ANSWER gets it chosen a moment later, as a user
// would click it (ActionInvoked, then NotificationClosed). A body's line
// breaks are written as \n.
// usage: tilora_fake_notifications FILE ANSWER   (ANSWER: an action key, or "none")
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QStringList>
#include <QTimer>
#include <cstdio>

namespace {

const QString name = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

class Service : public QDBusVirtualObject {
public:
    Service(QString file, QString answer) : file_(std::move(file)), answer_(std::move(answer)) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QDBusMessage reply = message.createReply();
        if (message.member() == QLatin1String("GetCapabilities")) {
            reply << QStringList{QStringLiteral("actions"), QStringLiteral("body")};
        } else if (message.member() == QLatin1String("Notify") && message.arguments().size() >= 6) {
            const auto args = message.arguments();
            const QStringList actions = args[5].toStringList();
            QStringList keys;
            for (int i = 0; i + 1 < actions.size(); i += 2) keys << actions[i];
            const uint id = ++last_;
            QFile out(file_);
            if (out.open(QIODevice::Append | QIODevice::Text))
                out.write((args[3].toString() + "|" + QString(args[4].toString()).replace('\n', QStringLiteral("\\n")) +
                           "|" + keys.join(',') + "\n")
                              .toUtf8());
            reply << id;
            if (keys.contains(answer_)) {
                QDBusConnection bus = connection;
                QTimer::singleShot(300, [bus, id, answer = answer_]() mutable {
                    QDBusMessage invoked = QDBusMessage::createSignal(path, name, QStringLiteral("ActionInvoked"));
                    invoked << id << answer;
                    bus.send(invoked);
                    QDBusMessage closed = QDBusMessage::createSignal(path, name, QStringLiteral("NotificationClosed"));
                    closed << id << 2u;
                    bus.send(closed);
                });
            }
        }
        connection.send(reply);
        return true;
    }

private:
    QString file_, answer_;
    uint last_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: tilora_fake_notifications FILE ANSWER\n", stderr);
        return 2;
    }
    QCoreApplication app(argc, argv);
    Service service(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(path, &service) || !bus.registerService(name)) {
        std::fputs("tilora_fake_notifications: the name is taken\n", stderr);
        return 1;
    }
    return app.exec();
}
