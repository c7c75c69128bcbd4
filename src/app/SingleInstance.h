#pragma once
// One running Tilora per user: a second start asks the running one to show
// itself over a local socket that only the user can reach, then exits.
#include <QObject>
#include <string>
#include <sys/types.h>

#include "app/InstanceHandoff.h"

class QSocketNotifier;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: the local socket's name or full path, as the system's bytes (the
    // runtime folder's path need not be UTF-8); by default a path in the user's
    // runtime folder ($XDG_RUNTIME_DIR), tests pass their own.
    // The socket file is removed when the instance is destroyed.
    explicit SingleInstance(std::string name = defaultName());
    ~SingleInstance() override;

    // "tilora-<user id>" in the user's private runtime folder when there is one,
    // else the bare name (the platform's temporary folder).
    static std::string defaultName();

    // Asks a running instance to show itself. True only when one replied within
    // timeoutMs (this process should then exit 0). Blocks; needs no event loop.
    // activationToken: the desktop's startup-notification identity of this
    // start (DESKTOP_STARTUP_ID, XDG_ACTIVATION_TOKEN), handed over so that the
    // running instance may take the focus with it; ignored when not a valid token.
    bool askRunningToShow(int timeoutMs = 1000, const QByteArray& activationToken = {});
    // The same, asking it to show or to toggle.
    bool askRunning(handoff::Ask ask, int timeoutMs = 1000, const QByteArray& activationToken = {});

    // A token that can be handed over: 1 to 200 visible ASCII characters.
    static bool isValidActivationToken(const QByteArray& token);

    // Becomes the running instance: listens, readable and writable by the user only.
    // A socket file left by a crashed run (nobody accepts on it) is removed and taken
    // over. False, with a reason in error(), when listening failed, in particular
    // when another instance is live: the caller should then ask it to show.
    bool listen();
    const std::string& error() const { return error_; }

signals:
    // activationToken: empty, or the second start's startup-notification identity.
    void showRequested(const QByteArray& activationToken);
    // A second start asked to hide a shown launcher, or to show a hidden one.
    void toggleRequested(const QByteArray& activationToken);

private:
    void accept();
    void close();

    std::string name_;
    std::string error_;
    // The listening socket (plain POSIX: the toolkit's network library is not loaded for one socket).
    int listenFd_ = -1;
    QSocketNotifier* incoming_ = nullptr;
    dev_t socketDevice_ = 0;  // the socket file this instance made, removed only if still the same
    ino_t socketInode_ = 0;
};
