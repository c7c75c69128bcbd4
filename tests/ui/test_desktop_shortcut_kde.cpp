// KDE's shortcut service against a fake KGlobalAccel on a private session bus:
// what the holder is told as, what Tilora registers on the yes, a key the
// service keeps for another action, and the press signal reaching Tilora.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <mutex>

#include "platform/linux/DesktopShortcutKde.h"

// At global scope: the bus finds the slots by their signatures.
class FakeKGlobalAccel : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KGlobalAccel")
public:
    // Bus calls run the slots on the service thread while the test body reads the records on its
    // own, so both sides take this lock.
    std::mutex lock;
    QList<QStringList> registered;
    QList<QList<int>> keysAsked;
    QList<uint> flagsAsked;
    bool keyKeptByKWin = false;  // Alt+Space stays the window menu's
    // The keys granted by the last accepted setShortcut(). shortcut() and action() both answer
    // from it, so an empty list means the key still belongs to KWin.
    QList<int> bound;

public slots:
    void doRegister(const QStringList& actionId) {
        std::lock_guard<std::mutex> hold(lock);
        registered << actionId;
    }
    // The returned list holds the keys in effect, so an empty one is a refusal. The request is
    // recorded either way, and on a refusal the bound keys stay as they were.
    QList<int> setShortcut(const QStringList&, const QList<int>& keys, uint flags) {
        std::lock_guard<std::mutex> hold(lock);
        keysAsked << keys;
        flagsAsked << flags;
        if (!keyKeptByKWin) bound = keys;
        return keyKeptByKWin ? QList<int>{} : keys;
    }
    QList<int> shortcut(const QStringList&) {
        std::lock_guard<std::mutex> hold(lock);
        return bound;
    }
    QStringList action(int key) {
        std::lock_guard<std::mutex> hold(lock);
        // 0x08000000 is Qt's Alt modifier and 0x20 its Space key: together 0x08000020, Alt+Space.
        // Another key gets an empty list, meaning nobody holds it.
        if (key != (0x08000000 | 0x20)) return {};
        if (!bound.isEmpty()) return DesktopShortcutKde::actionId();
        // Two identifiers come first, then the two names meant for people; the test expects the
        // holder's text to be built from the latter, "KWin (ウィンドウ操作メニュー)".
        return {QStringLiteral("kwin"), QStringLiteral("Window Operations Menu"), QStringLiteral("KWin"),
                QStringLiteral("ウィンドウ操作メニュー")};
    }
};

namespace {

struct KdeShortcut : ::testing::Test {
    QTemporaryDir dir;
    QProcess daemon;
    std::unique_ptr<QDBusConnection> serviceBus, clientBus;
    FakeKGlobalAccel* fake = nullptr;
    QThread serviceThread;  // the fake answers while Tilora waits for it

    void SetUp() override {
        QFile config(dir.filePath(QStringLiteral("bus.conf")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:tmpdir=%1</listen>"
                                    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                         .arg(dir.path())
                         .toUtf8());
        config.close();
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                     QStringLiteral("--print-address"), QStringLiteral("--nofork")});
        ASSERT_TRUE(daemon.waitForStarted(5000));
        QByteArray address;
        // The daemon prints its address as one line, which may arrive in pieces. The loop reads
        // until the newline, for at most 50 rounds of 100 ms, about 5 seconds.
        for (int i = 0; i < 50 && !address.contains('\n'); ++i) {
            daemon.waitForReadyRead(100);
            address += daemon.readAllStandardOutput();
        }
        address = address.trimmed();
        ASSERT_FALSE(address.isEmpty());
        // Qt keeps connections by name for the whole process, so each test needs names of its own:
        // kde1s and kde1c, then kde2s and kde2c. A reused name could hand back a connection to an
        // earlier daemon.
        static int connections = 0;
        const QString name = QStringLiteral("kde%1").arg(++connections);
        serviceBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QString::fromUtf8(address), name + "s"));
        clientBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QString::fromUtf8(address), name + "c"));
        ASSERT_TRUE(serviceBus->isConnected() && clientBus->isConnected());
        fake = new FakeKGlobalAccel;
        // Slots called from the bus run on the thread the object lives in. If it stayed on the
        // test's thread, a client call that blocks there would wait for an answer that same thread
        // has to give.
        fake->moveToThread(&serviceThread);
        serviceThread.start();
        // The object is exported before the service name is taken, so whoever finds the name also
        // finds the object behind it.
        ASSERT_TRUE(serviceBus->registerObject(QStringLiteral("/kglobalaccel"), fake, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(serviceBus->registerService(QStringLiteral("org.kde.kglobalaccel")));
    }
    // This also runs when an ASSERT in SetUp() fails, so either connection may still be null, the
    // thread not started and the fake not made.
    void TearDown() override {
        if (serviceBus) {
            serviceBus->unregisterObject(QStringLiteral("/kglobalaccel"));
            QDBusConnection::disconnectFromBus(serviceBus->name());
        }
        if (clientBus) QDBusConnection::disconnectFromBus(clientBus->name());
        // The thread has to be finished before the fake is deleted, or a slot could still be
        // running on it; a QThread must not be destroyed while running either.
        serviceThread.quit();
        serviceThread.wait();
        delete fake;
        daemon.kill();
        daemon.waitForFinished(5000);
    }
    // Sends the signal from the service's side of the bus. The arguments are two strings and a
    // 64-bit integer; that signature is part of what a receiver's slot is matched by, hence the
    // explicit qlonglong.
    void press(const QString& component, const QString& action) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/component/") + component, QStringLiteral("org.kde.kglobalaccel.Component"),
            QStringLiteral("globalShortcutPressed"));
        signal << component << action << qlonglong(1);
        serviceBus->send(signal);
    }
};

TEST_F(KdeShortcut, TheYesRegistersTiloraToggleOnAltSpaceAndItsPressesToggle) {
    DesktopShortcutKde kde(*clientBus);
    // Nothing is bound yet, so action() names KWin's window menu as the holder.
    EXPECT_EQ(kde.holder(), "KWin (ウィンドウ操作メニュー)");
    EXPECT_FALSE(kde.startsTilora());
    const auto change = kde.giveAltSpace();
    ASSERT_TRUE(change.done) << change.error;
    {
        std::lock_guard<std::mutex> hold(fake->lock);
        ASSERT_EQ(fake->registered.size(), 1);
        EXPECT_EQ(fake->registered[0].mid(0, 2), (QStringList{QStringLiteral("tilora"), QStringLiteral("toggle")}));
        EXPECT_EQ(fake->registered[0].value(2), QStringLiteral("Tilora"));
        ASSERT_EQ(fake->keysAsked.size(), 1);
        EXPECT_EQ(fake->keysAsked[0], (QList<int>{0x08000000 | 0x20})) << "not Alt+Space";
        // Just this bit is tested; other flags may be set beside it.
        EXPECT_TRUE(fake->flagsAsked[0] & 2u) << "the action is not marked present";
    }
    EXPECT_TRUE(kde.startsTilora());
    EXPECT_EQ(kde.holder(), "") << "Tilora's own action named as the holder";

    int presses = 0;
    kde.deliverPresses([&] { ++presses; });
    // The bus does not keep signals for later subscribers, so the subscription gets time to reach
    // the daemon before the first press is sent.
    QTest::qWait(100);
    // The foreign press goes first: messages from one sender arrive in order, so it has been
    // delivered by the time Tilora's own one counts.
    press(QStringLiteral("kwin"), QStringLiteral("Window Operations Menu"));
    press(QStringLiteral("tilora"), QStringLiteral("toggle"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return presses == 1; }, 3000)) << "the press did not reach Tilora";
    // A press counted wrongly or twice might come late; this wait lets it show before the final
    // count.
    QTest::qWait(100);
    EXPECT_EQ(presses, 1) << "another component's press toggled";
}

TEST_F(KdeShortcut, AKeyTheServiceKeepsForAnotherActionIsNoYes) {
    // Set before the client makes its first call, so no slot can be reading it at the same time.
    fake->keyKeptByKWin = true;
    DesktopShortcutKde kde(*clientBus);
    const auto change = kde.giveAltSpace();
    EXPECT_FALSE(change.done);
    EXPECT_EQ(change.error, "KDE のショートカットのサービスが Alt+Space を割り当てませんでした");
    EXPECT_FALSE(kde.startsTilora());
}

TEST(KdeShortcutNoService, NoServiceIsToldAsSuch) {
    // A bus without KGlobalAccel: the session's own bus may have one, so a
    // connection nobody serves stands in (a name that cannot be reached).
    DesktopShortcutKde kde(QDBusConnection(QStringLiteral("no such connection")));
    // Here the call itself fails, whereas a refusal is an answer with no keys; the two are told to
    // the user with different texts.
    const auto change = kde.giveAltSpace();
    EXPECT_FALSE(change.done);
    EXPECT_EQ(change.error, "KDE のショートカットのサービス (KGlobalAccel) に届きませんでした");
}

}  // namespace

#include "test_desktop_shortcut_kde.moc"
