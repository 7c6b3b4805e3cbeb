#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQmlIntegration>

#include <functional>

#include "engine/DownloadManager.h"

/// The engine's settings as the settings window and the welcome sheet show and change them.
/// Every change reads the engine's current settings, replaces one field and hands the whole
/// value back, so nothing here holds a copy between changes.
class SettingsEditor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DownloadManager *manager READ manager WRITE setManager NOTIFY managerChanged)
    Q_PROPERTY(QUrl directory READ directory WRITE setDirectory NOTIFY settingsChanged)
    Q_PROPERTY(QString directoryPath READ directoryPath NOTIFY settingsChanged)
    Q_PROPERTY(QString directoryName READ directoryName NOTIFY settingsChanged)
    Q_PROPERTY(
        int simultaneousDownloads READ simultaneousDownloads WRITE setSimultaneousDownloads NOTIFY settingsChanged)
    Q_PROPERTY(
        int connectionsPerDownload READ connectionsPerDownload WRITE setConnectionsPerDownload NOTIFY settingsChanged)
    /// The picker's entry for the connections setting; -1 when the stored number has none.
    Q_PROPERTY(int connectionsIndex READ connectionsIndex NOTIFY settingsChanged)
    Q_PROPERTY(QList<int> connectionChoices READ connectionChoices CONSTANT)

public:
    explicit SettingsEditor(QObject *parent = nullptr);

    [[nodiscard]] DownloadManager *manager() const { return m_manager; }
    void setManager(DownloadManager *manager);

    [[nodiscard]] QUrl directory() const;
    void setDirectory(const QUrl &directory);
    [[nodiscard]] QString directoryPath() const;
    [[nodiscard]] QString directoryName() const;
    [[nodiscard]] int simultaneousDownloads() const;
    void setSimultaneousDownloads(int count);
    [[nodiscard]] int connectionsPerDownload() const;
    void setConnectionsPerDownload(int count);
    [[nodiscard]] int connectionsIndex() const;
    [[nodiscard]] static QList<int> connectionChoices();
    /// The picker's entry for `connections`; -1 when there is none.
    [[nodiscard]] static int connectionsIndex(qint64 connections);

signals:
    void managerChanged();
    void settingsChanged();

private:
    /// Hands the engine its current settings with `edit` applied; the engine clamps and saves.
    void change(const std::function<void(DownloadSettings &)> &edit);

    DownloadManager *m_manager = nullptr;
};
