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
#include <QLocalSocket>
#include <QThread>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "TestSupport.h"
#include "app/SingleInstance.h"
#ifdef TILORA_WITH_X11
#include "platform/x11/X11WindowHints.h"
#endif

using namespace testing_support;

namespace {

// Runs `work` on a QThread (sockets need one) while this thread keeps the event loop turning.
template <typename T>
T offMainThread(std::function<T()> work, int limitMs = 5000) {
    // Written by the worker and read here after wait() has returned, so the two threads do not
    // touch it at the same time. A worker that sets nothing leaves the value-initialised T.
    T result{};
    // The lambda holds references to this function's locals, so the function must not return
    // before the thread has ended.
    QThread* thread = QThread::create([&] { result = work(); });
    thread->start();
    QElapsedTimer t;
    t.start();
    while (!thread->isFinished() && t.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The limit bounds only the event pumping above; this wait has none, so `work` needs timeouts
    // of its own. The pumping matters because the instance under test lives on this thread and can
    // answer its client only while events are processed here.
    thread->wait();
    delete thread;
    return result;
}

bool askFromAnotherProcess(const std::string& name) {
    return offMainThread<bool>([&] { return SingleInstance(name).askRunningToShow(); });
}

// What a raw client gets back for `payload`: the bytes until the server hangs up.
QByteArray rawExchange(const std::string& name, const QByteArray& payload) {
    return offMainThread<QByteArray>([&] {
        QLocalSocket s;
        s.connectToServer(QString::fromStdString(name));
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
    std::string name = (dir / "tilora.sock").string();
};

// A socket file left by a process that died without removing it.
void deadSocketAt(const std::string& path) {
    // bind() creates the file and close() does not remove it. As listen() is not called,
    // connecting to the file is refused, just as after a crash. A failing ASSERT leaves only this
    // helper, so callers that depend on the file have to check for it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copies one byte less than the array holds; the zeroed address then supplies the terminator,
    // even for a path that fills the space.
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
        ASSERT_TRUE(running.listen()) << running.error();

        struct stat st{};
        ASSERT_EQ(::stat(f.name.c_str(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        EXPECT_EQ(st.st_mode & 077, 0u) << "group or others can reach the socket";

        EXPECT_TRUE(askFromAnotherProcess(f.name));
        EXPECT_TRUE(askFromAnotherProcess(f.name));
        EXPECT_EQ(shown, 2);
    }
    EXPECT_FALSE(std::filesystem::exists(f.name)) << "the socket outlives its instance";
}

TEST(SingleInstance, SecondInstanceDoesNotTakeTheSocket) {
    Fixture f;
    SingleInstance running(f.name);
    int shown = 0;
    QObject::connect(&running, &SingleInstance::showRequested, [&] { ++shown; });
    ASSERT_TRUE(running.listen());

    SingleInstance second(f.name);
    EXPECT_FALSE(second.listen());
    EXPECT_FALSE(second.error().empty());
    // The first one still gets the requests.
    EXPECT_TRUE(askFromAnotherProcess(f.name));
    EXPECT_EQ(shown, 1);
}

// The runtime folder's path is bytes, not text: a byte that is not UTF-8 in it
// still gives one running instance that a second start reaches, at that path.
TEST(SingleInstance, RuntimeFolderThatIsNotUtf8) {
    TempDir dir;
    const std::string runtime = dir.str() + "/caf\xe9-run";
    ASSERT_TRUE(std::filesystem::create_directory(runtime));
    ScopedVariable variable("XDG_RUNTIME_DIR", runtime);
    const std::string name = SingleInstance::defaultName();
    ASSERT_EQ(name.rfind(runtime + "/", 0), 0u) << name;

    SingleInstance running;
    int shown = 0;
    QObject::connect(&running, &SingleInstance::showRequested, [&] { ++shown; });
    ASSERT_TRUE(running.listen()) << running.error();
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));

    SingleInstance second;
    EXPECT_FALSE(second.listen());
    EXPECT_TRUE(askFromAnotherProcess(name));
    EXPECT_EQ(shown, 1);
    // Only the socket stays in the folder: the start-up lock goes with its holder.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(runtime)) left.push_back(e.path().string());
    EXPECT_EQ(left, std::vector<std::string>{name});
}

TEST(SingleInstance, LeftoverFileIsTakenOver) {
    const std::function<void(const std::string&)> leftovers[] = {
        deadSocketAt,
        [](const std::string& path) { std::ofstream(path) << "junk"; },
    };
    for (const auto& leave : leftovers) {
        Fixture f;
        leave(f.name);
        ASSERT_TRUE(std::filesystem::exists(f.name));
        EXPECT_FALSE(SingleInstance(f.name).askRunningToShow(300));

        SingleInstance next(f.name);
        int shown = 0;
        QObject::connect(&next, &SingleInstance::showRequested, [&] { ++shown; });
        ASSERT_TRUE(next.listen()) << next.error();
        EXPECT_TRUE(askFromAnotherProcess(f.name));
        EXPECT_EQ(shown, 1);
    }
}

TEST(SingleInstance, RacingStartsOverALeftoverLeaveExactlyOneRunning) {
    for (int round = 0; round < 10; ++round) {
        Fixture f;
        deadSocketAt(f.name);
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
        probe.connectToServer(QString::fromStdString(f.name));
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
    // The binary case passes its length, 6, because a QByteArray made from the bare literal would
    // end at the leading zero byte and be empty.
    const Case cases[] = {
        {"other words", "show me\n"},
        {"other case", "SHOW\n"},
        {"request after junk", "junk\nshow\n"},
        {"a flood without a line end", QByteArray(64 * 1024, 'x')},
        {"binary", QByteArray("\0show\n", 6)},
        {"nothing at all (dropped after a while)", QByteArray()},
    };
    for (const auto& c : cases) {
        // A refusal is silent: the client gets no bytes, where an accepted request gets "ok" and a
        // line end.
        EXPECT_EQ(rawExchange(f.name, c.payload), QByteArray()) << c.what;
        // Delivers whatever is still queued, so a late signal would be counted before the check.
        QCoreApplication::processEvents();
        EXPECT_EQ(shown, 0) << c.what;
    }
    // Extra bytes after a proper request are ignored, and the server still works.
    EXPECT_EQ(rawExchange(f.name, "show\ntrailing"), QByteArray("ok\n"));
    EXPECT_TRUE(askFromAnotherProcess(f.name));
    EXPECT_EQ(shown, 2);
}

// A second start hands over its startup-notification identity; only a
// well-formed one is taken, and a start without one still shows the launcher.
TEST(SingleInstance, ActivationTokenIsHandedOverWhenWellFormed) {
    Fixture f;
    SingleInstance running(f.name);
    std::vector<QByteArray> shown;
    QObject::connect(&running, &SingleInstance::showRequested, [&](const QByteArray& token) { shown.push_back(token); });
    ASSERT_TRUE(running.listen());

    const QByteArray token = "xfce4-panel/|usr|bin|tilora/1234-0-host_TIME56789";
    EXPECT_TRUE(offMainThread<bool>([&] { return SingleInstance(f.name).askRunningToShow(1000, token); }));
    // A token that cannot be handed over is left out; the launcher is still asked to show.
    EXPECT_TRUE(offMainThread<bool>([&] { return SingleInstance(f.name).askRunningToShow(1000, "two words"); }));
    QCoreApplication::processEvents();
    // The second entry is empty: the badly formed token was dropped but the request still arrived,
    // in the order of asking.
    EXPECT_EQ(shown, (std::vector<QByteArray>{token, QByteArray()}));

    struct Case {
        const char* what;
        QByteArray payload;
    };
    // Unlike a bad token given to askRunningToShow(), a bad one on the wire is refused outright
    // and shows nothing. The 201 bytes here and the 200 accepted at the end of the test pin the
    // limit from both sides.
    const Case refused[] = {
        {"no token", "activate \n"},
        {"a space in the token", "activate a b\n"},
        {"a control character", "activate a\tb\n"},
        {"a token too long", "activate " + QByteArray(201, 'x') + "\n"},
        {"a flood of token", "activate " + QByteArray(64 * 1024, 'x')},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(rawExchange(f.name, c.payload), QByteArray()) << c.what;
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(rawExchange(f.name, "activate " + QByteArray(200, 'x') + "\n"), QByteArray("ok\n"));
}

// A start with --toggle asks for a toggle, with or without its token; the
// running instance tells it from a request to show, and a malformed toggle
// request toggles nothing.
TEST(SingleInstance, ToggleRequestsAreToldFromShowRequests) {
    Fixture f;
    SingleInstance running(f.name);
    std::vector<std::string> heard;
    QObject::connect(&running, &SingleInstance::showRequested,
                     [&](const QByteArray& token) { heard.push_back("show " + token.toStdString()); });
    QObject::connect(&running, &SingleInstance::toggleRequested,
                     [&](const QByteArray& token) { heard.push_back("toggle " + token.toStdString()); });
    ASSERT_TRUE(running.listen());

    auto ask = [&](handoff::Ask what, const QByteArray& token) {
        return offMainThread<bool>([&] { return SingleInstance(f.name).askRunning(what, 1000, token); });
    };
    EXPECT_TRUE(ask(handoff::Ask::toggle, {}));
    EXPECT_TRUE(ask(handoff::Ask::toggle, "host_TIME42"));
    EXPECT_TRUE(ask(handoff::Ask::show, {}));
    EXPECT_TRUE(ask(handoff::Ask::toggle, "two words"));  // the token is left out, the toggle stays
    for (const QByteArray& bad : {QByteArray("toggle \n"), QByteArray("toggle a b\n"), QByteArray("togglex\n")})
        EXPECT_EQ(rawExchange(f.name, bad), QByteArray()) << bad.constData();
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, (std::vector<std::string>{"toggle ", "toggle host_TIME42", "show ", "toggle "}));
}

#ifdef TILORA_WITH_X11
TEST(SingleInstance, TheStartupTimeIsReadFromTheIdentity) {
    struct Case {
        QByteArray token;
        unsigned time;
    };
    const Case cases[] = {
        {"launcher/tilora/42-0-host_TIME1234567", 1234567},
        {"a_TIME1_TIME99", 99},
        {"no time here", 0},
        {"ends with _TIME", 0},
        {"overflow_TIME99999999999", 0},
        {"_TIME4294967295", 4294967295u},
    };
    for (const Case& c : cases) EXPECT_EQ(x11::startupTime(c.token), c.time) << c.token.toStdString();
}
#endif
