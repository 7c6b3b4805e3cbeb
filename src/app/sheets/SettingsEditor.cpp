/*
 * Links the settings window to the engine's settings. Each getter reads the manager's current
 * settings, and gives an empty URL or zero when there is no manager. Each setter goes through
 * change. setManager moves the settingsChanged connection to the new engine and emits both
 * signals, so every bound property reads again.
 */
#include "SettingsEditor.h"

#include "engine/DownloadManager.h"

#include <QDir>
#include <QFileInfo>

SettingsEditor::SettingsEditor(QObject *parent)
    : QObject(parent)
{
}

void SettingsEditor::setManager(DownloadManager *manager)
{
    if (m_manager == manager)
        return;
    // Dropping the old engine's connections keeps its later settings changes from reaching this
    // editor.
    if (m_manager)
        disconnect(m_manager, nullptr, this, nullptr);
    m_manager = manager;
    if (m_manager)
        connect(m_manager, &DownloadManager::settingsChanged, this, &SettingsEditor::settingsChanged);
    emit managerChanged();
    emit settingsChanged();
}

QUrl SettingsEditor::directory() const
{
    return m_manager ? m_manager->settings().directory : QUrl();
}

void SettingsEditor::setDirectory(const QUrl &directory)
{
    // An empty URL leaves the folder as it was, for example when the picker returns nothing.
    if (!directory.isEmpty())
        change([&](DownloadSettings &settings) { settings.directory = directory; });
}

QString SettingsEditor::directoryPath() const
{
    // A URL that is not a local file gives an empty path here, and so an empty directoryName.
    return QDir::cleanPath(directory().toLocalFile());
}

QString SettingsEditor::directoryName() const
{
    return QFileInfo(directoryPath()).fileName();
}

int SettingsEditor::simultaneousDownloads() const
{
    return m_manager ? int(m_manager->settings().simultaneousDownloads) : 0;
}

void SettingsEditor::setSimultaneousDownloads(int count)
{
    change([count](DownloadSettings &settings) { settings.simultaneousDownloads = count; });
}

int SettingsEditor::connectionsPerDownload() const
{
    return m_manager ? int(m_manager->settings().connectionsPerDownload) : 0;
}

void SettingsEditor::setConnectionsPerDownload(int count)
{
    change([count](DownloadSettings &settings) { settings.connectionsPerDownload = count; });
}

int SettingsEditor::connectionsIndex() const
{
    return connectionsIndex(connectionsPerDownload());
}

QList<int> SettingsEditor::connectionChoices()
{
    return {1, 2, 4, 8};
}

int SettingsEditor::connectionsIndex(qint64 connections)
{
    // Example: 4 gives 2. A value of 3, or 0 when there is no engine, gives -1 because indexOf
    // finds no match.
    return int(connectionChoices().indexOf(int(connections)));
}

void SettingsEditor::change(const std::function<void(DownloadSettings &)> &edit)
{
    if (!m_manager)
        return;
    // Each edit starts from the engine's current value, so a change never writes back a stale copy
    // of the other fields.
    DownloadSettings settings = m_manager->settings();
    edit(settings);
    m_manager->updateSettings(settings);
}
