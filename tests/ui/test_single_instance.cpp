// One instance per user: the running one answers "show", a second one does not
// take its place, a dead socket is taken over, and nothing but the exact request
// shows the launcher.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>
#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>

#include "TestSupport.h"
#include "app/SingleInstance.h"

using namespace testing_support;

namespace {

// Runs `work` on a QThread (sockets need one) while this thread keeps the event loop turning.
template <typename T>
T offMainThread(std::function<T()> work, int limitMs = 5000) {
    T result{};
    QThread* thread = QThread::create([&] { result = work(); });
    thread->start();
    QElapsedTimer t;
    t.start();
    while (!thread->isFinished() && t.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    thread->wait();
    delete thread;
    return result;
}

bool askFromAnotherProcess(const QString& name) {
    return offMainThread<bool>([&] { return SingleInstance(name).askRunningToShow(); });
}

// What a raw client gets back for `payload`: the bytes until the server hangs up.
QByteArray rawExchange(const QString& name, const QByteArray& payload) {
    return offMainThread<QByteArray>([&] {
        QLocalSocket s;
        s.connectToServer(name);
        if (!s.waitForConnected(1000)) return QByteArray("no connection");
        if (!payload.isEmpty()) {
            s.write(payload);
            s.waitForBytesWritten(1000);
        }
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (s.state() == QLocalSocket::ConnectedState && t.elapsed() < 3000)
            if (s.waitForReadyRead(100)) got += s.readAll();
        got += s.readAll();
        return got;
    });
}

struct Fixture {
    TempDir dir;
    QString name = QString::fromStdString((dir / "tilora.sock").string());
};

// A socket file left by a process that died without removing it.
void deadSocketAt(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
}

}  // namespace

TEST(SingleInstance, RunningInstanceAnswersAndIsPrivate) {
    Fixture f;
    EXPECT_FALSE(SingleInstance(f.name).askRunningToShow(300));  // nobody there yet
    {
        SingleInstance running(f.name);
        int shown = 0;
        QObject::connect(&running, &SingleInstance::showRequested, [&] { ++shown; });
        ASSERT_TRUE(running.listen()) << running.error().toStdString();

        struct stat st{};
        ASSERT_EQ(::stat(f.name.toLocal8Bit().constData(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        EXPECT_EQ(st.st_mode & 077, 0u) << "group or others can reach the socket";

        EXPECT_TRUE(askFromAnotherProcess(f.name));
        EXPECT_TRUE(askFromAnotherProcess(f.name));
        EXPECT_EQ(shown, 2);
    }
    EXPECT_FALSE(QFileInfo::exists(f.name)) << "the socket outlives its instance";
}

TEST(SingleInstance, SecondInstanceDoesNotTakeTheSocket) {
    Fixture f;
    SingleInstance running(f.name);
    int shown = 0;
    QObject::connect(&running, &SingleInstance::showRequested, [&] { ++shown; });
    ASSERT_TRUE(running.listen());

    SingleInstance second(f.name);
    EXPECT_FALSE(second.listen());
    EXPECT_FALSE(second.error().isEmpty());
    // The first one still gets the requests.
    EXPECT_TRUE(askFromAnotherProcess(f.name));
    EXPECT_EQ(shown, 1);
}

TEST(SingleInstance, LeftoverFileIsTakenOver) {
    const std::function<void(const std::string&)> leftovers[] = {
        deadSocketAt,
        [](const std::string& path) { std::ofstream(path) << "junk"; },
    };
    for (const auto& leave : leftovers) {
        Fixture f;
        leave(f.name.toStdString());
        ASSERT_TRUE(QFileInfo::exists(f.name));
        EXPECT_FALSE(SingleInstance(f.name).askRunningToShow(300));

        SingleInstance next(f.name);
        int shown = 0;
        QObject::connect(&next, &SingleInstance::showRequested, [&] { ++shown; });
        ASSERT_TRUE(next.listen()) << next.error().toStdString();
        EXPECT_TRUE(askFromAnotherProcess(f.name));
        EXPECT_EQ(shown, 1);
    }
}

TEST(SingleInstance, RacingStartsOverALeftoverLeaveExactlyOneRunning) {
    for (int round = 0; round < 10; ++round) {
        Fixture f;
        deadSocketAt(f.name.toStdString());
        std::atomic<int> ready{0}, done{0}, wins{0};
        std::atomic<bool> go{false}, checked{false};
        auto start = [&] {
            SingleInstance si(f.name);
            ++ready;
            while (!go) QThread::yieldCurrentThread();
            if (si.listen()) ++wins;
            ++done;
            while (!checked) QThread::msleep(1);  // stay up until the socket is checked
        };
        QThread* a = QThread::create(start);
        QThread* b = QThread::create(start);
        a->start();
        b->start();
        while (ready < 2) QThread::yieldCurrentThread();
        go = true;
        while (done < 2) QThread::msleep(1);
        EXPECT_EQ(wins.load(), 1) << "round " << round;
        QLocalSocket probe;
        probe.connectToServer(f.name);
        EXPECT_TRUE(probe.waitForConnected(1000)) << "round " << round;
        probe.abort();
        checked = true;
        a->wait();
        b->wait();
        delete a;
        delete b;
    }
}

TEST(SingleInstance, OnlyTheExactRequestShows) {
    Fixture f;
    SingleInstance running(f.name);
    int shown = 0;
    QObject::connect(&running, &SingleInstance::showRequested, [&] { ++shown; });
    ASSERT_TRUE(running.listen());

    struct Case {
        const char* what;
        QByteArray payload;
    };
    const Case cases[] = {
        {"other words", "show me\n"},
        {"other case", "SHOW\n"},
        {"request after junk", "junk\nshow\n"},
        {"a flood without a line end", QByteArray(64 * 1024, 'x')},
        {"binary", QByteArray("\0show\n", 6)},
        {"nothing at all (dropped after a while)", QByteArray()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rawExchange(f.name, c.payload), QByteArray()) << c.what;
        QCoreApplication::processEvents();
        EXPECT_EQ(shown, 0) << c.what;
    }
    // Extra bytes after a proper request are ignored, and the server still works.
    EXPECT_EQ(rawExchange(f.name, "show\ntrailing"), QByteArray("ok\n"));
    EXPECT_TRUE(askFromAnotherProcess(f.name));
    EXPECT_EQ(shown, 2);
}
