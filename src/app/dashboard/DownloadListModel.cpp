/*
 * Mirrors the engine's item list as a list model. The engine's insert, remove and reset signals
 * are forwarded as begin/end pairs around its own changes, and item changes become dataChanged for
 * just the touched roles. Speed reports are coalesced: each speedsChanged restarts a zero-interval
 * single-shot timer. publishSpeeds then compares the engine's speeds with the last published copy
 * and signals only the rows whose value moved.
 */
#include "DownloadListModel.h"

DownloadListModel::DownloadListModel(QObject *parent)
    : QAbstractListModel(parent)
{
    // Single-shot with a zero interval fires once on the next event-loop turn, however many
    // speedsChanged reports arrived before it.
    m_speedPass.setSingleShot(true);
    m_speedPass.setInterval(0);
    connect(&m_speedPass, &QTimer::timeout, this, &DownloadListModel::publishSpeeds);
}

void DownloadListModel::setManager(DownloadManager *manager)
{
    if (m_manager == manager)
        return;
    // The reset wraps the swap, so views never count rows from one manager and read them from
    // another.
    beginResetModel();
    if (m_manager)
        disconnect(m_manager, nullptr, this, nullptr);
    m_manager = manager;
    // Shown speeds start as the new manager's current ones, so the first pass signals only later
    // differences.
    m_shownSpeeds = manager ? manager->speeds() : QHash<QUuid, double>();
    if (manager) {
        connect(manager, &DownloadManager::itemAboutToBeInserted, this,
                [this](int row) { beginInsertRows({}, row, row); });
        connect(manager, &DownloadManager::itemInserted, this, [this] { endInsertRows(); });
        connect(manager, &DownloadManager::itemAboutToBeRemoved, this,
                [this](int row) { beginRemoveRows({}, row, row); });
        connect(manager, &DownloadManager::itemRemoved, this, [this] { endRemoveRows(); });
        connect(manager, &DownloadManager::itemChanged, this, &DownloadListModel::changeRow);
        connect(manager, &DownloadManager::rowsChanged, this, &DownloadListModel::changeRows);
        connect(manager, &DownloadManager::listAboutToBeReset, this, [this] { beginResetModel(); });
        // Re-syncing the shown speeds inside the reset keeps the next pass from comparing new rows
        // against values from before it.
        connect(manager, &DownloadManager::listReset, this, [this] {
            m_shownSpeeds = m_manager->speeds();
            endResetModel();
        });
        // qOverload<> selects start() without arguments, so each report restarts the pending timer
        // instead of queuing another pass.
        connect(manager, &DownloadManager::speedsChanged, &m_speedPass, qOverload<>(&QTimer::start));
    }
    endResetModel();
    emit managerChanged();
}

int DownloadListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_manager ? 0 : int(m_manager->items().size());
}

QVariant DownloadListModel::data(const QModelIndex &index, int role) const
{
    if (!m_manager || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DownloadItem &item = m_manager->items().at(index.row());
    switch (role) {
    case IdRole:
        return item.id.toString(QUuid::WithoutBraces).toUpper();
    case ItemRole:
        return QVariant::fromValue(item);
    case StatusRole:
        return int(DownloadStatus::Value(item.status));
    case Qt::DisplayRole:
    case FilenameRole:
        return item.filename;
    case SpeedRole:
        return m_manager->speeds().value(item.id, 0.0);
    case ConnectionsRole:
        return QVariant::fromValue(m_manager->connectionProgress(item.id));
    default:
        return {};
    }
}

QHash<int, QByteArray> DownloadListModel::roleNames() const
{
    return {
        {IdRole, "itemId"},         {ItemRole, "item"},   {StatusRole, "status"},
        {FilenameRole, "filename"}, {SpeedRole, "speed"}, {ConnectionsRole, "connections"},
    };
}

QList<int> DownloadListModel::rolesFor(DownloadManager::ItemChanges changes)
{
    // Every change signals the whole item and its connections. A Status change also adds the id,
    // status, filename and display roles.
    QList<int> roles{ItemRole, ConnectionsRole};
    if (changes.testFlag(DownloadManager::ItemChange::Status))
        roles << IdRole << StatusRole << FilenameRole << Qt::DisplayRole;
    return roles;
}

void DownloadListModel::changeRow(int row, DownloadManager::ItemChanges changes)
{
    changeRows(row, row, changes);
}

void DownloadListModel::changeRows(int first, int last, DownloadManager::ItemChanges changes)
{
    emit dataChanged(index(first), index(last), rolesFor(changes));
}

void DownloadListModel::publishSpeeds()
{
    if (!m_manager)
        return;
    const QHash<QUuid, double> &speeds = m_manager->speeds();
    // Joining old and new ids catches items whose speed entry vanished: they compare as 0 and get
    // one last update.
    QSet<QUuid> ids(speeds.keyBegin(), speeds.keyEnd());
    for (auto shown = m_shownSpeeds.cbegin(); shown != m_shownSpeeds.cend(); ++shown)
        ids.insert(shown.key());
    for (const QUuid &id : std::as_const(ids)) {
        if (speeds.value(id, 0.0) == m_shownSpeeds.value(id, 0.0))
            continue;
        // An id with no row in the engine is skipped.
        if (const auto changed = row(id)) {
            const QModelIndex at = index(*changed);
            emit dataChanged(at, at, {SpeedRole});
        }
    }
    m_shownSpeeds = speeds;
}

std::optional<int> DownloadListModel::row(const QUuid &id) const
{
    const auto found = m_manager->rowOf(id);
    return found ? std::optional(int(*found)) : std::nullopt;
}
