#include "platform/os/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace os {

namespace {

constexpr char kRaiseRequest[] = "raise\n";
constexpr char kRaiseAnswer[] = "raised\n";
constexpr char kNotRaisedAnswer[] = "not raised\n";
// Local socket paths are limited to about 108 bytes.
constexpr qsizetype kMaxSocketPath = 100;

} // namespace

SingleInstance::SingleInstance(const QString& dir, const QString& appName, QObject* parent)
    : QObject(parent), m_dir(QDir(dir).absolutePath()), m_appName(appName) {}

SingleInstance::~SingleInstance() {
    release();
}

QString SingleInstance::lockFilePath() const {
    return QDir(m_dir).filePath(m_appName + ".instance.lock");
}

QString SingleInstance::serverName() const {
    const QString beside = QDir(m_dir).filePath(m_appName + ".instance.sock");
    if (QFile::encodeName(beside).size() <= kMaxSocketPath)
        return beside;
    // A deep start-up folder: a name in the temporary folder that still depends on it.
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(m_dir), QCryptographicHash::Sha1).toHex();
    return QDir::temp().filePath(m_appName + "-" + QString::fromLatin1(hash.left(16)) + ".sock");
}

SingleInstance::Result SingleInstance::acquire() {
    if (isFirst())
        return Result::First;
    m_error.clear();
    // flock belongs to the open file, so a second object in the same process is
    // refused like a second process. The file is never deleted: removing it while
    // another start has it open would let two instances hold different files.
    const int fd = ::open(QFile::encodeName(lockFilePath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_error = QStringLiteral("%1: %2").arg(lockFilePath(), QString::fromLocal8Bit(std::strerror(errno)));
        return Result::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return Result::AlreadyRunning;
        m_error = QStringLiteral("%1: %2").arg(lockFilePath(), QString::fromLocal8Bit(std::strerror(err)));
        return Result::Failed;
    }
    m_lockFd = fd;
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + "\n";
    if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.constData(), pid.size()) < 0) {
        // The pid is only informative; the lock itself holds.
    }

    // A socket file left by a crashed instance would block listen().
    QLocalServer::removeServer(serverName());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answerConnections);
    if (!m_server->listen(serverName())) {
        // Still the first instance; later starts just cannot ask it to raise.
        m_error = m_server->errorString();
    }
    return Result::First;
}

void SingleInstance::answerConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray line = socket->readLine();
            // Only an instance that raised a window says so; otherwise the later
            // start falls back to its "already running" message.
            if (line == kRaiseRequest) {
                const bool raised = m_onRaise && m_onRaise();
                socket->write(raised ? kRaiseAnswer : kNotRaisedAnswer);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::askRunningToRaise(int timeoutMs) {
    QLocalSocket socket;
    QEventLoop loop;
    QByteArray answer;
    bool done = false;
    auto finish = [&] {
        done = true;
        loop.quit();
    };
    connect(&socket, &QLocalSocket::connected, &loop, [&] { socket.write(kRaiseRequest); });
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        answer += socket.readAll();
        if (answer.contains('\n'))
            finish();
    });
    connect(&socket, &QLocalSocket::errorOccurred, &loop, [&] { finish(); });
    connect(&socket, &QLocalSocket::disconnected, &loop, [&] { finish(); });
    QTimer::singleShot(timeoutMs, &loop, [&] { finish(); });
    // The answer may come from this very thread (both ends in one process), so
    // wait in an event loop rather than in the socket's blocking calls.
    socket.connectToServer(serverName());
    if (!done)
        loop.exec();
    answer += socket.readAll();
    return answer == kRaiseAnswer;
}

void SingleInstance::release() {
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_lockFd >= 0) {
        ::flock(m_lockFd, LOCK_UN);
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

} // namespace os
