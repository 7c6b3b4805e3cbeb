#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

#include <thread>
#include <unistd.h>

namespace {

const QByteArray request = QByteArrayLiteral("activate\n");
const QByteArray reply = QByteArrayLiteral("ok\n");
constexpr int answerWaitMs = 3000;
constexpr auto lockRetry = std::chrono::milliseconds(100);

/// The folder as the file system names it, so that two spellings of one folder meet.
QString canonicalFolder(const QUrl &dataFolder)
{
    const QString path = QDir::cleanPath(dataFolder.toLocalFile());
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir(path).absolutePath() : canonical;
}

} // namespace

SingleInstance::SingleInstance(const QUrl &dataFolder, QObject *parent)
    : QObject(parent)
    , m_serverName(serverName(dataFolder))
    , m_lock(lockPath(dataFolder))
{
    // Held for the engine's whole life: only a holder that is gone makes the lock stale.
    m_lock.setStaleLockTime(0);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath(const QUrl &dataFolder)
{
    const QString folder = canonicalFolder(dataFolder);
    // The engine creates the folder too; the lock must be in place before it opens.
    QDir().mkpath(folder);
    return folder + QStringLiteral("/.orvella.lock");
}

QString SingleInstance::serverName(const QUrl &dataFolder)
{
    const QByteArray key = QCryptographicHash::hash(canonicalFolder(dataFolder).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("orvella-%1-%2").arg(getuid()).arg(QString::fromLatin1(key.toHex().left(24)));
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds patience)
{
    const QDeadlineTimer deadline(patience);
    while (!m_lock.tryLock(0)) {
        if (handOver())
            return Claim::handedOver;
        // A folder that takes no lock file (read-only) leaves the socket alone to keep a
        // second process out; such a folder takes no writes either.
        if (m_lock.error() != QLockFile::LockFailedError)
            break;
        if (deadline.hasExpired())
            return Claim::busy;
        // The holder no longer answers: it is on its way out, or was stopped.
        std::this_thread::sleep_for(lockRetry);
    }
    // A socket left by a process that crashed would refuse to listen.
    QLocalServer::removeServer(m_serverName);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.listen(m_serverName);
    return Claim::owner;
}

void SingleInstance::stopListening()
{
    m_server.close();
}

bool SingleInstance::handOver() const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(answerWaitMs))
        return false;
    socket.write(request);
    if (!socket.waitForBytesWritten(answerWaitMs))
        return false;
    while (socket.bytesAvailable() < reply.size()) {
        if (!socket.waitForReadyRead(answerWaitMs))
            return false;
    }
    return socket.readAll().startsWith(reply);
}

void SingleInstance::answer()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == request) {
                socket->write(reply);
                socket->flush();
                emit activationRequested();
            }
            socket->disconnectFromServer();
        });
    }
}
