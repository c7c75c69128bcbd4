#pragma once
// The signals that end a program from outside (SIGTERM at a logout or a
// shutdown, SIGHUP when its terminal goes, SIGINT for Ctrl+C) ask for the
// orderly end instead: the handler only writes a byte to a pipe, and a
// notifier on its other end calls `quit` on the main thread's event loop.
#include <QObject>
#include <csignal>
#include <functional>

class QSocketNotifier;

class TerminationSignals : public QObject {
public:
    // Installs the handlers, except for a signal the program was started
    // with ignored; a signal that comes before the event loop runs is
    // answered once it does.
    explicit TerminationSignals(std::function<void()> quit);
    // Gives the signals back their earlier actions.
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe could not be made: the signals keep their actions.
    bool installed() const { return notifier_ != nullptr; }

private:
    static void handle(int signal);
    void read();

    std::function<void()> quit_;
    int readEnd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction earlier_[3] {};
};
