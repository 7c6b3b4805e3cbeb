#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQmlIntegration>

#include <memory>

class Updater;

/// Stands between the application and its updater. Inert unless the application folder's
/// description sets "OVUpdatesEnabled" to true; then the updater starts at creation, and its
/// two flags are republished for the menu and the settings window.
class UpdateManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool configured READ configured CONSTANT)
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged)
    Q_PROPERTY(bool automaticallyChecks READ automaticallyChecks NOTIFY automaticallyChecksChanged)

public:
    /// Reads the running application's description.
    explicit UpdateManager(QObject *parent = nullptr);
    explicit UpdateManager(const QJsonObject &info, QObject *parent = nullptr);
    ~UpdateManager() override;

    /// "OVUpdatesEnabled" holds the boolean true.
    [[nodiscard]] static bool isConfigured(const QJsonObject &info);

    [[nodiscard]] bool configured() const { return m_controller != nullptr; }
    [[nodiscard]] bool canCheck() const { return m_canCheck; }
    [[nodiscard]] bool automaticallyChecks() const { return m_automaticallyChecks; }

    /// A user-initiated check; nothing when updates are not configured. Its report names
    /// `origin`, the window the check was started from, so that it shows there.
    Q_INVOKABLE void checkNow(const QString &origin = QString());
    /// Asks the updater to change its setting; the flag follows once the updater has it.
    Q_INVOKABLE void setAutomaticallyChecks(bool checks);

signals:
    void canCheckChanged();
    void automaticallyChecksChanged();
    /// The updater's word to the user about a check, for the window named `origin` (empty
    /// for the main window, which also shows what automatic checks find).
    void reported(const QString &title, const QString &message, const QUrl &page, const QString &origin);

private:
    void setCanCheck(bool canCheck);
    void setAutomaticallyChecksFlag(bool checks);

    std::unique_ptr<Updater> m_controller;
    QString m_checkOrigin;
    bool m_canCheck = false;
    bool m_automaticallyChecks = false;
};
