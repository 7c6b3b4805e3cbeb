#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

#include <memory>
#include <thread>
#include <unistd.h>

namespace {

// A start sends a line "link <text>" per link, then the request; the reply acknowledges both.
const QByteArray linkPrefix = QByteArrayLiteral("link ");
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

SingleInstance::SingleInstance(const QUrl &dataFolder, QStringList links, QObject *parent)
    : QObject(parent)
    , m_links(std::move(links))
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
    const Claim claim = acquire(patience);
    if (claim == Claim::owner)
        listen();
    return claim;
}

SingleInstance::Claim SingleInstance::acquire(std::chrono::milliseconds patience, std::stop_token stop)
{
    const QDeadlineTimer deadline(patience);
    while (!m_lock.tryLock(0)) {
        if (handOver())
            return Claim::handedOver;
        // A folder that takes no lock file (read-only) leaves the socket alone to keep a
        // second process out; such a folder takes no writes either.
        if (m_lock.error() != QLockFile::LockFailedError)
            break;
        if (deadline.hasExpired() || stop.stop_requested())
            return Claim::busy;
        // The holder no longer answers: it is on its way out, or was stopped.
        std::this_thread::sleep_for(lockRetry);
    }
    return Claim::owner;
}

void SingleInstance::listen()
{
    // A socket left by a process that crashed would refuse to listen.
    QLocalServer::removeServer(m_serverName);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.listen(m_serverName);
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
    for (const QString &link : m_links) {
        // A line break would end the link's line early.
        socket.write(linkPrefix + link.toUtf8().replace('\n', ' ').replace('\r', ' ') + '\n');
    }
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
        auto links = std::make_shared<QStringList>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, links] {
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine();
                if (line.startsWith(linkPrefix)) {
                    links->append(QString::fromUtf8(line.mid(linkPrefix.size()).chopped(1)));
                    continue;
                }
                if (line == request) {
                    socket->write(reply);
                    socket->flush();
                    if (!links->isEmpty())
                        emit linksHanded(*links);
                    emit activationRequested();
                }
                socket->disconnectFromServer();
                return;
            }
        });
    }
}
