#pragma once

#include "engine/DownloadManager.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QtQmlIntegration>

/// The engine's items as a list model, in the engine's order (newest first). It follows the
/// engine's per-row signals, so a progress change updates one row and never resets the list.
class DownloadListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DownloadManager *manager READ manager WRITE setManager NOTIFY managerChanged)

public:
    enum Role {
        /// The item's UUID as upper-case text without braces.
        IdRole = Qt::UserRole + 1,
        /// The whole `DownloadItem`, for the row's presenter and the visible-items rule.
        ItemRole,
        StatusRole,
        FilenameRole,
        /// Bytes per second; 0 without an entry in the engine's speeds.
        SpeedRole,
        /// The item's `ConnectionProgress` list.
        ConnectionsRole,
    };
    Q_ENUM(Role)

    explicit DownloadListModel(QObject *parent = nullptr);

    [[nodiscard]] DownloadManager *manager() const { return m_manager; }
    void setManager(DownloadManager *manager);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    /// The roles that an engine change touches.
    [[nodiscard]] static QList<int> rolesFor(DownloadManager::ItemChanges changes);

signals:
    void managerChanged();

private:
    void changeRow(int row, DownloadManager::ItemChanges changes);
    void changeRows(int first, int last, DownloadManager::ItemChanges changes);
    /// Tells the rows whose speed differs from the one last shown.
    void publishSpeeds();
    [[nodiscard]] std::optional<int> row(const QUuid &id) const;

    QPointer<DownloadManager> m_manager;
    QHash<QUuid, double> m_shownSpeeds;
    /// The engine reports each item's speed on its own; one pass per event-loop turn covers all.
    QTimer m_speedPass;
};
