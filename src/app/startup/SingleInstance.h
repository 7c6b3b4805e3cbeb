#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>

/// One process per data folder. The first holds a lock in the folder for its whole life and
/// listens for later starts on a local socket named after the folder; a later start hands
/// itself to it, or, while it is shutting down and no longer listens, waits for its lock.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    /// How a start on the folder ended.
    enum class Claim {
        /// This process holds the folder: it runs the engine.
        owner,
        /// The running process took the request: this one ends.
        handedOver,
        /// The folder stayed held by a process that neither answered nor let go.
        busy,
    };

    explicit SingleInstance(const QUrl &dataFolder, QObject *parent = nullptr);
    /// Stops listening; the lock goes with the object.
    ~SingleInstance() override;

    /// Takes the folder, or hands over to the process that holds it; waits up to `patience`
    /// for one that is shutting down.
    [[nodiscard]] Claim claim(std::chrono::milliseconds patience = std::chrono::seconds(60));
    /// Stops answering later starts, which then wait for the lock: for a process on its
    /// way out. The lock stays until this object goes.
    void stopListening();

    /// The lock file's path in the data folder.
    [[nodiscard]] static QString lockPath(const QUrl &dataFolder);
    /// The local socket's name for the data folder.
    [[nodiscard]] static QString serverName(const QUrl &dataFolder);

signals:
    /// Another start on the folder asked for the window.
    void activationRequested();

private:
    /// Whether the running process answered the request.
    [[nodiscard]] bool handOver() const;
    void answer();

    QString m_serverName;
    QLockFile m_lock;
    QLocalServer m_server;
};
