#include "app/SingleInstance.h"

#include "platform/Trace.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "app/InstanceHandoff.h"

namespace {

const QByteArray request(handoff::request.data(), qsizetype(handoff::request.size()));
const QByteArray activate(handoff::activate.data(), qsizetype(handoff::activate.size()));
const QByteArray reply(handoff::reply.data(), qsizetype(handoff::reply.size()));
constexpr qsizetype maxTokenSize = qsizetype(handoff::maxTokenSize);
// A server reads no more than this from one connection, and drops a client that
// has not sent a full request within idleMs.
constexpr qint64 readCap = 256;
constexpr int idleMs = 1000;
// Long enough for a live server's kernel to accept; a dead socket refuses at once.
constexpr int probeMs = 200;

// Whether more bytes could still make a request of what has come so far (no line end yet).
bool couldBecomeRequest(const QByteArray& received) {
    if (request.startsWith(received) || activate.startsWith(received)) return true;
    if (!received.startsWith(activate)) return false;
    const QByteArray token = received.mid(activate.size());
    return token.size() <= maxTokenSize && std::all_of(token.begin(), token.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

// Where the socket file lives: a relative name goes to the temporary folder, as
// QLocalServer puts it.
QString socketPath(const QString& name) {
    return QString::fromStdString(handoff::socketPath(name.toStdString()));
}

// The lock that makes "is the socket dead? then replace it" one step among racing starts.
QString lockPath(const QString& name) { return socketPath(name) + QStringLiteral(".lock"); }

// True when something accepts connections on `name` (whether or not it answers yet).
bool someoneListens(const QString& name) {
    QLocalSocket probe;
    probe.connectToServer(name);
    const bool live = probe.waitForConnected(probeMs);
    probe.abort();
    return live;
}

}  // namespace

SingleInstance::SingleInstance(QString name) : name_(std::move(name)) {}

QString SingleInstance::defaultName() { return QString::fromStdString(handoff::defaultSocketName()); }

bool SingleInstance::isValidActivationToken(const QByteArray& token) {
    return handoff::isValidActivationToken(std::string_view(token.constData(), std::size_t(token.size())));
}

bool SingleInstance::askRunningToShow(int timeoutMs, const QByteArray& activationToken) {
    return handoff::askRunningToShow(socketPath(name_).toStdString(),
                                     std::string_view(activationToken.constData(), std::size_t(activationToken.size())),
                                     timeoutMs);
}

bool SingleInstance::listen() {
    error_.clear();
    if (server_ && server_->isListening()) return true;

    // Racing starts take turns here, so one never removes the socket another has just made.
    QLockFile lock(lockPath(name_));
    lock.setStaleLockTime(5000);
    if (!lock.tryLock(3000)) {
        error_ = QStringLiteral("could not take the start-up lock %1").arg(lockPath(name_));
        return false;
    }

    // With access options QLocalServer binds in a private folder and renames the socket
    // into place, replacing whatever is there, a live instance's socket included: so
    // look first. Something that accepts is a live instance; anything else was left
    // behind by a run that ended without closing it.
    const QFileInfo existing(socketPath(name_));
    if (existing.exists() || existing.isSymLink()) {
        if (someoneListens(name_)) {
            error_ = QStringLiteral("another instance is running on %1").arg(name_);
            return false;
        }
        QLocalServer::removeServer(name_);
    }

    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name_)) {
        error_ = QStringLiteral("cannot listen on %1: %2").arg(name_, server->errorString());
        delete server;
        return false;
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        socket->setReadBufferSize(readCap);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto drop = [socket] {
            socket->abort();
            socket->deleteLater();
        };
        QTimer::singleShot(idleMs, socket, drop);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, drop] {
            // Only an exact request counts; anything else ends the connection unanswered.
            auto received = socket->property("received").toByteArray();
            received += socket->read(readCap - received.size());
            socket->setProperty("received", received);
            const qsizetype end = received.indexOf('\n');
            if (end < 0) {
                if (!couldBecomeRequest(received)) drop();
                return;
            }
            const QByteArray line = received.left(end + 1);
            QByteArray token;
            if (line.startsWith(activate)) {
                token = line.mid(activate.size(), line.size() - activate.size() - 1);
                if (!isValidActivationToken(token)) {
                    drop();
                    return;
                }
            } else if (line != request) {
                drop();
                return;
            }
            socket->disconnect(this);  // one request a connection
            socket->write(reply);
            socket->flush();
            socket->disconnectFromServer();
            trace::mark("show requested");
            emit showRequested(token);
        });
    }
}
