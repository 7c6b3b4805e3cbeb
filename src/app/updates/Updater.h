#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <thread>

/// The application's own small updater: it reads the update feed and tells the user whether
/// a newer release exists, with a link to its page. It downloads and runs nothing.
///
/// A check runs on a worker thread; while it runs, no other can start. Whether it checks by
/// itself at start is kept in the user's settings.
class Updater : public QObject
{
    Q_OBJECT

public:
    Updater(const QUrl &feed, const QString &currentVersion, QObject *parent = nullptr);
    /// Stops a running check and waits for its worker.
    ~Updater() override;

    /// From here on checks can be made; an automatic one starts when the user asked for them.
    void start();
    [[nodiscard]] bool canCheckForUpdates() const { return m_started && !m_checking; }
    [[nodiscard]] bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool checks);
    /// A check the user asked for: every outcome is reported, not only a newer release.
    void checkForUpdates();

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    void automaticallyChecksForUpdatesChanged(bool checks);
    /// What the check found, for the user: a title, a sentence and the release page, if any.
    void reported(const QString &title, const QString &message, const QUrl &page);

private:
    void check(bool userInitiated);
    void setChecking(bool checking);

    QUrl m_feed;
    QString m_currentVersion;
    bool m_started = false;
    bool m_checking = false;
    std::jthread m_worker;
};
