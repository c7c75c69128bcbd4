// The shortcut through the desktop's GlobalShortcuts portal, against a fake
// portal on a private session bus (dbus-daemon started by the fixture).
#include <gtest/gtest.h>

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "platform/SystemLog.h"
#include "platform/qt/QtScheduler.h"
#include "summoning/HotKey.h"
#include "platform/linux/PortalHotKey.h"

// One entry of BindShortcuts' a(sa{sv}), as the fake portal reads it (at global
// scope: the bus finds the slot's parameter type by its name).
struct FakePortalShortcut {
    QString id;
    QVariantMap properties;
};
QDBusArgument& operator<<(QDBusArgument& argument, const FakePortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, FakePortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}
Q_DECLARE_METATYPE(FakePortalShortcut)

namespace {

const QString portalName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

QString senderPart(const QDBusMessage& message) {
    QString sender = message.service().mid(1);
    return sender.replace(QLatin1Char('.'), QLatin1Char('_'));
}

// What a portal does with these calls, reduced to what the program relies on:
// the Request object's path from the caller and its handle_token, the answer
// as a Response signal after the reply.
class FakePortal : public QObject {
    Q_OBJECT
public:
    explicit FakePortal(QDBusConnection bus) : bus(std::move(bus)) {}
    QDBusConnection bus;
    uint bindResponse = 0;
    QString session;
    QString boundId, boundTrigger;
    int binds = 0, closes = 0;

    QDBusObjectPath answer(const QDBusMessage& call, const QVariantMap& options, uint response,
                           const QVariantMap& results) {
        const QString path = portalPath + QStringLiteral("/request/") + senderPart(call) + QLatin1Char('/') +
                             options.value(QStringLiteral("handle_token")).toString();
        QTimer::singleShot(0, this, [this, path, response, results] {
            QDBusMessage signal =
                QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            signal << response << results;
            bus.send(signal);
        });
        return QDBusObjectPath(path);
    }
    void activate(const QString& inSession, const QString& id) {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                                                         QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(inSession)) << id << qulonglong(1234) << QVariantMap();
        bus.send(signal);
    }
};

class SessionAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")
public:
    SessionAdaptor(QObject* object, FakePortal* portal) : QDBusAbstractAdaptor(object), portal_(portal) {}
public slots:
    void Close() { ++portal_->closes; }

private:
    FakePortal* portal_;
};

class ShortcutsAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
public:
    explicit ShortcutsAdaptor(FakePortal* portal) : QDBusAbstractAdaptor(portal), portal_(portal) {
        qDBusRegisterMetaType<FakePortalShortcut>();
        qDBusRegisterMetaType<QList<FakePortalShortcut>>();
    }
public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& call) {
        portal_->session = portalPath + QStringLiteral("/session/") + senderPart(call) + QLatin1Char('/') +
                           options.value(QStringLiteral("session_handle_token")).toString();
        auto* sessionObject = new QObject(portal_);
        new SessionAdaptor(sessionObject, portal_);
        portal_->bus.registerObject(portal_->session, sessionObject, QDBusConnection::ExportAdaptors);
        return portal_->answer(call, options, 0, {{QStringLiteral("session_handle"), portal_->session}});
    }
    QDBusObjectPath BindShortcuts(const QDBusObjectPath& session, const QList<FakePortalShortcut>& shortcuts,
                                  const QString&, const QVariantMap& options, const QDBusMessage& call) {
        ++portal_->binds;
        EXPECT_EQ(session.path(), portal_->session);
        for (const FakePortalShortcut& shortcut : shortcuts) {
            portal_->boundId = shortcut.id;
            portal_->boundTrigger = shortcut.properties.value(QStringLiteral("preferred_trigger")).toString();
        }
        return portal_->answer(call, options, portal_->bindResponse, {});
    }

private:
    FakePortal* portal_;
};

class PrivateBus : public ::testing::Test {
protected:
    void SetUp() override {
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--print-address"), QStringLiteral("--nofork")});
        ASSERT_TRUE(daemon.waitForStarted(5000)) << "dbus-daemon did not start";
        QByteArray address;
        for (int i = 0; i < 50 && !address.contains('\n'); ++i) {
            daemon.waitForReadyRead(100);
            address += daemon.readAllStandardOutput();
        }
        address = address.trimmed();
        ASSERT_FALSE(address.isEmpty()) << "dbus-daemon printed no address";
        const QString name = QStringLiteral("test%1").arg(++connections);
        portalBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QString::fromUtf8(address), name + "p"));
        clientBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QString::fromUtf8(address), name + "c"));
        ASSERT_TRUE(portalBus->isConnected() && clientBus->isConnected());
        portal = std::make_unique<FakePortal>(*portalBus);
    }
    void TearDown() override {
        hotKey.reset();
        portal.reset();
        if (portalBus) QDBusConnection::disconnectFromBus(portalBus->name());
        if (clientBus) QDBusConnection::disconnectFromBus(clientBus->name());
        daemon.kill();
        daemon.waitForFinished(5000);
    }
    // Offers the GlobalShortcuts interface, or only the portal's name.
    void publishPortal(bool withShortcuts) {
        if (withShortcuts) {
            new ShortcutsAdaptor(portal.get());
            ASSERT_TRUE(portalBus->registerObject(portalPath, portal.get(), QDBusConnection::ExportAdaptors));
        }
        ASSERT_TRUE(portalBus->registerService(portalName));
    }
    void makeHotKey() {
        hotKey = std::make_unique<HotKey>(HotKey::spaceKey, HotKey::optionModifier, [this] { ++actions; }, scheduler,
                                          log, [this] { return std::make_unique<PortalHotKeyService>(*clientBus); });
    }
    void processFor(int ms) {
        QTest::qWait(ms);
    }

    static inline int connections = 0;
    QProcess daemon;
    std::unique_ptr<QDBusConnection> portalBus, clientBus;
    std::unique_ptr<FakePortal> portal;
    QtScheduler scheduler;
    MemoryLog log;
    int actions = 0;
    std::unique_ptr<HotKey> hotKey;
};

TEST_F(PrivateBus, BindsAltSpaceAndTogglesOnEachActivationOfItsOwnShortcut) {
    publishPortal(true);
    makeHotKey();
    EXPECT_TRUE(hotKey->isRegistered());
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal->binds == 1; }, 5000)) << "BindShortcuts never came";
    EXPECT_EQ(portal->boundId, QStringLiteral("toggle-launcher"));
    EXPECT_EQ(portal->boundTrigger, QStringLiteral("ALT+space"));
    processFor(50);  // the bind's Response
    EXPECT_TRUE(hotKey->isRegistered());
    EXPECT_TRUE(log.lines.empty());

    // Another shortcut, another session: ignored. The bus keeps the order, so
    // a miscounted one would show in the count below.
    portal->activate(portal->session, QStringLiteral("something-else"));
    portal->activate(portalPath + QStringLiteral("/session/other/x"), QStringLiteral("toggle-launcher"));
    portal->activate(portal->session, QStringLiteral("toggle-launcher"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return actions >= 1; }, 5000)) << "the activation did not reach the action";
    portal->activate(portal->session, QStringLiteral("toggle-launcher"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return actions >= 2; }, 5000));
    processFor(50);
    EXPECT_EQ(actions, 2);

    hotKey.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return portal->closes == 1; }, 5000)) << "the session was not closed";
}

TEST_F(PrivateBus, APortalThatRefusesOrLacksTheInterfaceLogsOneLine) {
    struct Case {
        bool withShortcuts;
        uint bindResponse;
        const char* status;
    };
    for (const Case& c : {Case{true, 1, "-11"}, Case{true, 2, "-12"}, Case{false, 0, "-2"}}) {
        SCOPED_TRACE(c.status);
        TearDown();
        SetUp();
        log.lines.clear();
        portal->bindResponse = c.bindResponse;
        publishPortal(c.withShortcuts);
        makeHotKey();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !log.lines.empty(); }, 5000)) << "no line logged";
        processFor(50);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], std::string("Tilora: ショートカットを登録できませんでした (") + c.status + ")");
        EXPECT_FALSE(hotKey->isRegistered());
    }
}

TEST_F(PrivateBus, NoPortalOnTheBusLogsOneLineAtOnce) {
    makeHotKey();
    EXPECT_FALSE(hotKey->isRegistered());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "Tilora: ショートカットを登録できませんでした (-1)");
}

}  // namespace

#include "test_hot_key_portal.moc"
