/*
 * Carries the window's shell state and menu commands to the engine that AppState holds. The
 * welcome flag is kept in QSettings and survives restarts, while showWelcome lasts only for the
 * session. Handed links wait in m_handedLinks until the sheet takes them. Engine commands go
 * through m_state->manager() and do nothing when the engine failed to open.
 */
#include "AppShell.h"

#include "ApplicationFolder.h"
#include "DesktopOpener.h"

#include <QDir>
#include <QPointer>
#include <QUrl>

#include <utility>

namespace {

const QString welcomeKey = QStringLiteral("OrvellaWelcomeCompleted");
const QUrl supportPage(QStringLiteral("https://orvella.app/support"));

} // namespace

AppShell::AppShell(AppState *state, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_onInstaller(ApplicationFolder::isOnInstaller(ApplicationFolder::root()))
{
}

bool AppShell::welcomeCompleted() const
{
    return m_settings.value(welcomeKey, false).toBool();
}

void AppShell::setShowWelcome(bool show)
{
    if (m_showWelcome == show)
        return;
    m_showWelcome = show;
    emit showWelcomeChanged();
}

bool AppShell::welcomeRuleOpens(bool onInstaller, bool welcomeCompleted, bool libraryEmpty)
{
    // Example: on an installer the sheet opens whatever the other flags say. Otherwise only an
    // unfinished welcome with an empty library opens it, so a library that already holds downloads
    // skips it.
    return onInstaller || (!welcomeCompleted && libraryEmpty);
}

void AppShell::applyWelcomeRule()
{
    const DownloadManager *manager = m_state->manager();
    // Without an engine the rule is not checked and the sheet stays shut.
    if (manager && welcomeRuleOpens(m_onInstaller, welcomeCompleted(), manager->items().isEmpty()))
        setShowWelcome(true);
}

void AppShell::finishWelcome()
{
    m_settings.setValue(welcomeKey, true);
    // sync writes the flag out now instead of at QSettings' next flush.
    m_settings.sync();
    emit welcomeCompletedChanged();
    setShowWelcome(false);
}

void AppShell::requestNewDownload()
{
    emit newDownloadRequested();
}

void AppShell::handLinks(const QStringList &links)
{
    if (links.isEmpty())
        return;
    // Links from later calls are added after the ones still waiting, until takeHandedLinks drains
    // them all.
    m_handedLinks.append(links);
    emit handedLinksChanged();
    emit newDownloadRequested();
}

QStringList AppShell::takeHandedLinks()
{
    // exchange empties the list in one step. The signal fires only when links were waiting, so
    // hasHandedLinks turns false exactly then.
    const QStringList links = std::exchange(m_handedLinks, {});
    if (!links.isEmpty())
        emit handedLinksChanged();
    return links;
}

void AppShell::requestSettings()
{
    emit settingsRequested();
}

void AppShell::pauseAll()
{
    if (DownloadManager *manager = m_state->manager())
        manager->pauseAll();
}

void AppShell::resumeAll()
{
    if (DownloadManager *manager = m_state->manager())
        manager->resumeAll();
}

void AppShell::clearCompleted()
{
    if (DownloadManager *manager = m_state->manager())
        manager->clearCompleted();
}

void AppShell::openDataFolder()
{
    if (DownloadManager *manager = m_state->manager()) {
        DesktopOpener::open(DownloadManager::defaultRoot(), manager);
        return;
    }
    // The opener may report a failure later, once xdg-open exits. The QPointer makes the callback
    // do nothing if the shell is gone by then.
    const QPointer<AppShell> shell(this);
    DesktopOpener::open(DownloadManager::defaultRoot(), [shell](const QString &failure) {
        if (!shell)
            return;
        shell->m_dataFolderFailure = failure;
        emit shell->dataFolderFailureChanged();
    });
}

void AppShell::openApplicationsFolder()
{
    const QString folder = ApplicationFolder::applicationsFolder();
    // mkpath creates the folder and any missing parents, and leaves an existing folder alone.
    QDir().mkpath(folder);
    DesktopOpener::open(QUrl::fromLocalFile(folder), m_state->manager());
}

void AppShell::openSupport()
{
    DesktopOpener::open(supportPage, m_state->manager());
}

void AppShell::shutdown()
{
    if (DownloadManager *manager = m_state->manager())
        manager->shutdown();
}
