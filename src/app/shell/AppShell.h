#pragma once

#include "AppState.h"

#include <QObject>
#include <QStringList>
#include <QSettings>
#include <QtQmlIntegration>

/// The application around the window: the state, the welcome flags, the menu commands and
/// the hooks through which the menus reach the dashboard, the settings and the welcome sheet.
class AppShell : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application builds its one shell at start-up.")
    Q_PROPERTY(AppState *state READ state CONSTANT)
    Q_PROPERTY(bool welcomeCompleted READ welcomeCompleted NOTIFY welcomeCompletedChanged)
    Q_PROPERTY(bool showWelcome READ showWelcome WRITE setShowWelcome NOTIFY showWelcomeChanged)
    Q_PROPERTY(bool onInstaller READ onInstaller CONSTANT)
    /// Why "Open Data Folder" opened nothing, for the start-failure screen; empty until then.
    Q_PROPERTY(QString dataFolderFailure READ dataFolderFailure NOTIFY dataFolderFailureChanged)
    /// Whether links handed to the application wait for the new-download sheet.
    Q_PROPERTY(bool hasHandedLinks READ hasHandedLinks NOTIFY handedLinksChanged)

public:
    explicit AppShell(AppState *state, QObject *parent = nullptr);

    [[nodiscard]] AppState *state() const { return m_state; }
    [[nodiscard]] bool welcomeCompleted() const;
    [[nodiscard]] bool showWelcome() const { return m_showWelcome; }
    void setShowWelcome(bool show);
    /// The application runs from an installer: removable or optical media mounted read-only.
    [[nodiscard]] bool onInstaller() const { return m_onInstaller; }
    [[nodiscard]] QString dataFolderFailure() const { return m_dataFolderFailure; }

    /// Whether the welcome sheet opens when the dashboard appears.
    [[nodiscard]] static bool welcomeRuleOpens(bool onInstaller, bool welcomeCompleted, bool libraryEmpty);

    /// Opens the welcome sheet when the rule says so; never closes it.
    Q_INVOKABLE void applyWelcomeRule();
    /// The welcome sheet's finish action: remember it and close the sheet.
    Q_INVOKABLE void finishWelcome();

    Q_INVOKABLE void requestNewDownload();
    /// Links handed to the application (its command line, a later start): they wait in order
    /// for the new-download sheet, which opens for them.
    void handLinks(const QStringList &links);
    [[nodiscard]] bool hasHandedLinks() const { return !m_handedLinks.isEmpty(); }
    /// The waiting links, oldest first, no longer waiting.
    Q_INVOKABLE QStringList takeHandedLinks();
    Q_INVOKABLE void requestSettings();
    Q_INVOKABLE void pauseAll();
    Q_INVOKABLE void resumeAll();
    Q_INVOKABLE void clearCompleted();
    /// Shows the default data folder, whatever folder the engine was opened on. Without an
    /// engine, and so without its alert, a refusal is kept in `dataFolderFailure`.
    Q_INVOKABLE void openDataFolder();
    Q_INVOKABLE void openSupport();
    /// Shows the folder the installer hint asks to drag the application into, made first
    /// when it is missing.
    Q_INVOKABLE void openApplicationsFolder();
    /// Stops the engine's transfers and saves; called when the application quits.
    void shutdown();

signals:
    void welcomeCompletedChanged();
    void showWelcomeChanged();
    void dataFolderFailureChanged();
    void handedLinksChanged();
    /// "New Download…": the dashboard opens the new-download sheet.
    void newDownloadRequested();
    /// Edit > Preferences… and the sidebar link: the settings window opens.
    void settingsRequested();

private:
    AppState *m_state;
    QSettings m_settings;
    bool m_showWelcome = false;
    bool m_onInstaller = false;
    QString m_dataFolderFailure;
    QStringList m_handedLinks;
};
