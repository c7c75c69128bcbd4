// The shortcut through the desktop's GlobalShortcuts portal, against a fake
// portal on a private session bus (dbus-daemon started by the fixture).
#include <gtest/gtest.h>
#include <signal.h>

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "MemoryLog.h"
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
// Marshals the entry as one D-Bus structure, a string and then a map. Without the begin and end
// calls the two values would go out side by side instead of as one (sa{sv}) element. The fake
// needs this direction too, because BindShortcuts sends the bound list back in its answer.
QDBusArgument& operator<<(QDBusArgument& argument, const FakePortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}
// Reads the fields in the order they are written above; both directions have to change together,
// since the order is the wire signature.
const QDBusArgument& operator>>(const QDBusArgument& argument, FakePortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}
// Lets the struct travel inside a QVariant, which QVariant::fromValue in BindShortcuts and the
// type registration in the ShortcutsAdaptor constructor both rely on.
Q_DECLARE_METATYPE(FakePortalShortcut)

namespace {

const QString portalName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// Turns the caller's unique bus name into a part of an object path, where colons and dots are not
// allowed: ":1.42" loses its first character and becomes "1_42". A caller that knows its own name
// can work out the same path before the reply arrives.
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
    // QDBusConnection is a handle on a shared connection, so this copy sends on the same bus
    // connection that the fixture registers the portal on.
    explicit FakePortal(QDBusConnection bus) : bus(std::move(bus)) {}
    QDBusConnection bus;
    // The response code sent back for BindShortcuts only; CreateSession answers 0 whatever this
    // holds. With 1 the refusal test below expects status -11, with 2 it expects -12.
    uint bindResponse = 0;
    bool bindsNothing = false;  // answers success with an empty list of shortcuts
    // Path of the session made last. CreateSession writes it, BindShortcuts compares the caller's
    // session with it, and the tests pass it to activate().
    QString session;
    QString registeredAppId;
    QString boundId, boundTrigger;
    int binds = 0, closes = 0;

    // Returns the Request path as the method's reply and leaves the real result to a later signal
    // on that path. A call from ":1.5" with handle_token "t1" is answered on ".../request/1_5/t1".
    QDBusObjectPath answer(const QDBusMessage& call, const QVariantMap& options, uint response,
                           const QVariantMap& results) {
        const QString path = portalPath + QStringLiteral("/request/") + senderPart(call) + QLatin1Char('/') +
                             options.value(QStringLiteral("handle_token")).toString();
        // A zero timer fires on a later turn of the event loop, once the slot has returned and its
        // reply is on the way, so the Response follows the reply. The values are captured by copy
        // because the caller's locals are gone by then, and the portal as context object cancels
        // the timer if it is destroyed first.
        QTimer::singleShot(0, this, [this, path, response, results] {
            QDBusMessage signal =
                QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            signal << response << results;
            bus.send(signal);
        });
        return QDBusObjectPath(path);
    }
    // Takes the session as a parameter instead of using the stored one, so a test can also send an
    // activation that belongs to someone else.
    void activate(const QString& inSession, const QString& id) {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                                                         QStringLiteral("Activated"));
        // The argument types form the signal's signature: object path, string, unsigned 64-bit
        // number, map. A plain QString for the session would go out as a string and no longer
        // match.
        signal << QVariant::fromValue(QDBusObjectPath(inSession)) << id << qulonglong(1234) << QVariantMap();
        bus.send(signal);
    }
};

// Sits on an object of its own, since the session has its own path on the bus, and reports back to
// the portal, where the test can read the count.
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

// The public slots become the interface's methods, and Qt fills the trailing QDBusMessage
// parameter itself, so it is not part of the D-Bus signature. Being a child of the portal object
// is what attaches the adaptor to it and also what deletes it.
class ShortcutsAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
public:
    explicit ShortcutsAdaptor(FakePortal* portal) : QDBusAbstractAdaptor(portal), portal_(portal) {
        // Both the entry and its list have to be registered before a call arrives; otherwise Qt
        // cannot map a(sa{sv}) to the parameter of BindShortcuts.
        qDBusRegisterMetaType<FakePortalShortcut>();
        qDBusRegisterMetaType<QList<FakePortalShortcut>>();
    }
public slots:
    // Builds the session path from the caller and its session_handle_token, exports an object
    // there so that Close has a target, and hands the path back in the Response rather than in the
    // reply.
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& call) {
        portal_->session = portalPath + QStringLiteral("/session/") + senderPart(call) + QLatin1Char('/') +
                           options.value(QStringLiteral("session_handle_token")).toString();
        // Owned by the portal, so the session object and its adaptor go when TearDown resets the
        // portal.
        auto* sessionObject = new QObject(portal_);
        new SessionAdaptor(sessionObject, portal_);
        portal_->bus.registerObject(portal_->session, sessionObject, QDBusConnection::ExportAdaptors);
        return portal_->answer(call, options, 0, {{QStringLiteral("session_handle"), portal_->session}});
    }
    // Records what was asked for and answers with bindResponse. With several shortcuts the last
    // one would overwrite boundId and boundTrigger; the tests look at a single one.
    QDBusObjectPath BindShortcuts(const QDBusObjectPath& session, const QList<FakePortalShortcut>& shortcuts,
                                  const QString&, const QVariantMap& options, const QDBusMessage& call) {
        ++portal_->binds;
        // The slot runs from the event loop of the test's own thread, so a mismatch counts as a
        // failure of the test that is running.
        EXPECT_EQ(session.path(), portal_->session);
        for (const FakePortalShortcut& shortcut : shortcuts) {
            portal_->boundId = shortcut.id;
            portal_->boundTrigger = shortcut.properties.value(QStringLiteral("preferred_trigger")).toString();
        }
        // A portal that bound them lists them in its answer.
        QList<FakePortalShortcut> bound = portal_->bindsNothing ? QList<FakePortalShortcut>() : shortcuts;
        // The list is wrapped in a QVariant because the results are a string-to-variant map; an
        // empty list with response 0 is the "bound nothing" case.
        return portal_->answer(call, options, portal_->bindResponse,
                               {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
    }

private:
    FakePortal* portal_;
};

// The host registry, where a program outside a sandbox names its application.
class RegistryAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.host.portal.Registry")
public:
    // The object to attach to and the portal to report to are separate parameters, although
    // publishPortal passes the same portal for both.
    RegistryAdaptor(QObject* object, FakePortal* portal) : QDBusAbstractAdaptor(object), portal_(portal) {}
public slots:
    void Register(const QString& appId, const QVariantMap&) { portal_->registeredAppId = appId; }

private:
    FakePortal* portal_;
};

// Gives each test a dbus-daemon of its own, with the fake portal and the hot key on two separate
// connections to it. Some tests call TearDown and SetUp again in their body, so both have to work
// repeatedly on one fixture object.
class PrivateBus : public ::testing::Test {
protected:
    // The order is fixed: write the bus configuration, start the daemon, read its address, then
    // connect both sides. The portal object is created here but stays invisible until
    // publishPortal.
    void SetUp() override {
        // A session bus that can start the portal: its service file runs a
        // stand-in that only leaves a marker; the test then takes the name.
        services = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(services->isValid());
        const QString marker = services->filePath(QStringLiteral("activated"));
        QFile config(services->filePath(QStringLiteral("bus.conf")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // %1 is the temporary folder in both places, so the socket and the service files go away
        // with it. The open policy lets any client own the portal's name and send to it.
        config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:tmpdir=%1</listen>"
                                    "<servicedir>%1/services</servicedir><policy context=\"default\">"
                                    "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                    "<allow own=\"*\"/></policy></busconfig>")
                         .arg(services->path())
                         .toUtf8());
        config.close();
        QDir(services->path()).mkdir(QStringLiteral("services"));
        // Without this file the services folder stays empty, and the bus has nothing to start when
        // the portal's name is called.
        if (activatable) {
            QFile service(services->filePath(QStringLiteral("services/portal.service")));
            ASSERT_TRUE(service.open(QIODevice::WriteOnly));
            service.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=/bin/sh -c 'echo $$ > %2; exec sleep 30'\n")
                              .arg(portalName, marker)
                              .toUtf8());
        }
        // With --nofork the daemon remains the direct child of this QProcess, so kill() in
        // TearDown reaches it; --print-address puts the address on standard output for the loop
        // below.
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                     QStringLiteral("--print-address"), QStringLiteral("--nofork")});
        ASSERT_TRUE(daemon.waitForStarted(5000)) << "dbus-daemon did not start";
        QByteArray address;
        // The address may arrive in pieces, so reading goes on until the newline, for at most 50
        // waits of 100 ms, about 5 seconds.
        for (int i = 0; i < 50 && !address.contains('\n'); ++i) {
            daemon.waitForReadyRead(100);
            address += daemon.readAllStandardOutput();
        }
        address = address.trimmed();
        ASSERT_FALSE(address.isEmpty()) << "dbus-daemon printed no address";
        // Qt keeps connections by name for the whole process, so the static counter gives each
        // SetUp fresh ones: the first makes "test1p" and "test1c", the next "test2p" and "test2c".
        const QString name = QStringLiteral("test%1").arg(++connections);
        portalBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QString::fromUtf8(address), name + "p"));
        clientBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QString::fromUtf8(address), name + "c"));
        ASSERT_TRUE(portalBus->isConnected() && clientBus->isConnected());
        portal = std::make_unique<FakePortal>(*portalBus);
    }
    // Takes things down from the user to the provider: the hot key while both connections still
    // work, then the portal, the connections and last the daemon. The null checks matter because
    // TearDown also runs after a SetUp that stopped at a failed assertion.
    void TearDown() override {
        hotKey.reset();
        portal.reset();
        if (portalBus) QDBusConnection::disconnectFromBus(portalBus->name());
        if (clientBus) QDBusConnection::disconnectFromBus(clientBus->name());
        daemon.kill();
        // The same QProcess is started again by a second SetUp, which works only once the old
        // process has ended.
        daemon.waitForFinished(5000);
        // The stand-in started by the bus, if any: its process id is in the marker.
        if (services) {
            QFile marker(services->filePath(QStringLiteral("activated")));
            // The marker exists only if the bus ran the service. Empty or unreadable text converts
            // to 0, and the check for a positive id keeps kill() from signalling the whole process
            // group.
            if (marker.open(QIODevice::ReadOnly))
                if (const pid_t standIn = marker.readAll().trimmed().toInt(); standIn > 0) ::kill(standIn, SIGTERM);
        }
    }
    // Offers the GlobalShortcuts interface, or only the portal's name.
    void publishPortal(bool withShortcuts) {
        // Object first, name last: calls the bus has queued for the name are delivered as soon as
        // it is owned, and must find the interfaces in place.
        if (withShortcuts) {
            // These are not leaked: an adaptor is a child of the object it extends, here the
            // portal.
            new ShortcutsAdaptor(portal.get());
            new RegistryAdaptor(portal.get(), portal.get());
            ASSERT_TRUE(portalBus->registerObject(portalPath, portal.get(), QDBusConnection::ExportAdaptors));
        }
        ASSERT_TRUE(portalBus->registerService(portalName));
    }
    // The factory hands the service the private client connection, so the real session bus is not
    // touched. The hot key asks for the shortcut while it is being built, so portal settings have
    // to be made before this call.
    void makeHotKey() {
        hotKey = std::make_unique<HotKey>(HotKey::spaceKey, HotKey::optionModifier, [this] { ++actions; }, scheduler,
                                          log, [this] { return std::make_unique<PortalHotKeyService>(*clientBus); },
                                          [this](const HotKey::Refusal& r) { refusals.push_back(r.status); });
    }
    // Keeps the event loop running while it waits; a plain sleep would stop the signals and timers
    // that the test is waiting for.
    void processFor(int ms) {
        QTest::qWait(ms);
    }

    static inline int connections = 0;
    // Read by SetUp, so changing it in a test has an effect only after another TearDown and SetUp.
    bool activatable = false;
    std::unique_ptr<QTemporaryDir> services;
    QProcess daemon;
    std::unique_ptr<QDBusConnection> portalBus, clientBus;
    std::unique_ptr<FakePortal> portal;
    QtScheduler scheduler;
    MemoryLog log;
    int actions = 0;
    std::vector<int> refusals;
    // Declared last and so destroyed first, before the scheduler and the log it was given.
    std::unique_ptr<HotKey> hotKey;
};

// Follows the whole exchange: application id, session, bind, answer, activations and the closing
// of the session.
TEST_F(PrivateBus, BindsAltSpaceAndTogglesOnEachActivationOfItsOwnShortcut) {
    publishPortal(true);
    makeHotKey();
    // True although the event loop has not run yet: here it only means that the request was sent,
    // while holdsTheKey() waits for the answer.
    EXPECT_TRUE(hotKey->isRegistered());
    // Both ends of the conversation live in this thread, so waiting has to run the event loop;
    // qWaitFor does that until the condition holds or 5 seconds pass.
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal->binds == 1; }, 5000)) << "BindShortcuts never came";
    EXPECT_EQ(portal->boundId, QStringLiteral("toggle-launcher"));
    EXPECT_EQ(portal->boundTrigger, QStringLiteral("ALT+space"));
    EXPECT_EQ(portal->registeredAppId, QStringLiteral("tilora")) << "the portal was not told the application id";
    EXPECT_FALSE(hotKey->holdsTheKey()) << "held before the portal's answer";
    ASSERT_TRUE(QTest::qWaitFor([&] { return hotKey->holdsTheKey(); }, 5000)) << "the bound answer was not taken";
    EXPECT_TRUE(log.lines.empty());

    // Another shortcut, another session: ignored. The bus keeps the order, so
    // a miscounted one would show in the count below.
    portal->activate(portal->session, QStringLiteral("something-else"));
    // The right id under a foreign session; the line before had the right session with a foreign
    // id. Each part is therefore checked on its own.
    portal->activate(portalPath + QStringLiteral("/session/other/x"), QStringLiteral("toggle-launcher"));
    portal->activate(portal->session, QStringLiteral("toggle-launcher"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return actions >= 1; }, 5000)) << "the activation did not reach the action";
    portal->activate(portal->session, QStringLiteral("toggle-launcher"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return actions >= 2; }, 5000));
    // Leaves time for a surplus action to turn up. Four activations were sent and two of them
    // match, so the count has to stay at 2.
    processFor(50);
    EXPECT_EQ(actions, 2);

    hotKey.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return portal->closes == 1; }, 5000)) << "the session was not closed";
}

TEST_F(PrivateBus, APortalThatRefusesOrLacksTheInterfaceLogsOneLine) {
    struct Case {
        bool withShortcuts;
        uint bindResponse;
        bool bindsNothing;
        const char* status;
        const char* reason;
    };
    // Each row ties a portal behaviour to a status: response 1 gives -11, response 2 gives -12,
    // success with an empty list gives -13, and a name without the interface gives -2.
    for (const Case& c : {Case{true, 1, false, "-11", "ショートカットの確認が取り消されました"},
                          Case{true, 2, false, "-12", "デスクトップのポータルがショートカットを断りました"},
                          Case{true, 0, true, "-13", "デスクトップのポータルがショートカットを割り当てませんでした"},
                          Case{false, 0, false, "-2", "デスクトップのポータルがショートカットに応じません"}}) {
        SCOPED_TRACE(c.status);
        // Each row gets a fresh bus and portal; the first pass replaces the ones the framework has
        // just set up. The log and the refusals belong to the fixture and survive this, hence the
        // clearing below.
        TearDown();
        SetUp();
        log.lines.clear();
        refusals.clear();
        portal->bindResponse = c.bindResponse;
        portal->bindsNothing = c.bindsNothing;
        publishPortal(c.withShortcuts);
        makeHotKey();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !log.lines.empty(); }, 5000)) << "no line logged";
        // A second line or refusal would arrive late, so the counts are checked only after a
        // little more time.
        processFor(50);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], std::string("Tilora: ショートカットを登録できませんでした (") + c.status + "): " + c.reason);
        EXPECT_EQ(refusals, std::vector<int>{std::stoi(c.status)});
        EXPECT_FALSE(hotKey->isRegistered());
    }
}

// Nothing owns the name and no service file offers it, so the refusal is known inside the
// constructor; that is why this test checks without any waiting.
TEST_F(PrivateBus, NoPortalOnTheBusLogsOneLineAtOnce) {
    makeHotKey();
    EXPECT_FALSE(hotKey->isRegistered());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "Tilora: ショートカットを登録できませんでした (-1): デスクトップにショートカットのポータルがありません");
}

// Early in a session the portal may not run yet: the bus starts it for the
// first call, and the key is bound with no refusal on the way.
TEST_F(PrivateBus, APortalNotRunningButActivatableIsStartedByTheBus) {
    // The framework has already run SetUp without the service file, so the bus is rebuilt with the
    // flag set.
    TearDown();
    activatable = true;
    SetUp();
    makeHotKey();
    // Must hold before the portal exists: a name the bus can start counts as asked, not as the -1
    // of the test above.
    EXPECT_TRUE(hotKey->isRegistered()) << "given up before the bus could start the portal";
    const QString marker = services->filePath(QStringLiteral("activated"));
    // The marker is written by the command in the service file, so its presence shows that a call
    // made the bus start it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 5000)) << "the bus was not asked to start it";
    publishPortal(true);  // the started portal takes its name
    ASSERT_TRUE(QTest::qWaitFor([&] { return hotKey->holdsTheKey(); }, 10000)) << "the queued calls never reached it";
    // The calls held back during the start arrive once; a retry on top of them would show here as
    // a second bind.
    EXPECT_EQ(portal->binds, 1);
    EXPECT_TRUE(log.lines.empty());
    portal->activate(portal->session, QStringLiteral("toggle-launcher"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return actions == 1; }, 5000)) << "the activation of a started portal is not heard";
}

}  // namespace

#include "test_hot_key_portal.moc"
