#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <stop_token>

/// One process per data folder. The first holds a lock in the folder for its whole life and
/// listens for later starts on a local socket named after the folder; a later start hands
/// itself and its links to it, or, while it is shutting down and no longer listens, waits for
/// its lock.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultPatience = std::chrono::seconds(60);

    /// How a start on the folder ended.
    enum class Claim {
        /// This process holds the folder: it runs the engine.
        owner,
        /// The running process took the request: this one ends.
        handedOver,
        /// The folder stayed held by a process that neither answered nor let go.
        busy,
    };

    /// `links` go to the running process when this start hands over to it.
    explicit SingleInstance(const QUrl &dataFolder, QStringList links = {}, QObject *parent = nullptr);
    /// Stops listening; the lock goes with the object.
    ~SingleInstance() override;

    /// Takes the folder, or hands over to the process that holds it; waits up to `patience`
    /// for one that is shutting down.
    [[nodiscard]] Claim claim(std::chrono::milliseconds patience = defaultPatience);
    /// `claim` without listening, callable from any thread; a stop request ends the wait as
    /// `busy`. An owner then calls `listen` on the object's thread.
    [[nodiscard]] Claim acquire(std::chrono::milliseconds patience = defaultPatience, std::stop_token stop = {});
    /// Answers later starts: for the owner of the folder.
    void listen();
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
    /// Another start handed over links to open, before it asked for the window.
    void linksHanded(const QStringList &links);

private:
    /// Whether the running process answered the request.
    [[nodiscard]] bool handOver() const;
    void answer();

    QStringList m_links;
    QString m_serverName;
    QLockFile m_lock;
    QLocalServer m_server;
};
