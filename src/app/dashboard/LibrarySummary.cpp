/*
 * Mirrors the engine's list as one status per row plus a count per status, so the dashboard's
 * figures never need a walk of the library. setManager routes each engine signal to a handler:
 * count rebuilds everything, while inserted, removed and recount adjust only the rows they touch.
 * Every handler ends in settle, which finds the slot rows and emits slotItemsChanged and
 * itemsChanged only when they are due. Each filter's figure is a sum of status counts, read along
 * with the manager's settings.
 */
#include "LibrarySummary.h"

#include "DesktopOpener.h"
#include "Display.h"
#include "DownloadFilter.h"

#include <QDir>
#include <QFileInfo>
#include <QVariantMap>

LibrarySummary::LibrarySummary(QObject *parent)
    : QObject(parent)
{
}

void LibrarySummary::setManager(DownloadManager *manager)
{
    if (m_manager == manager)
        return;
    // Cutting every link to the old engine keeps its signals from editing counts that now describe
    // another list.
    if (m_manager)
        disconnect(m_manager, nullptr, this, nullptr);
    m_manager = manager;
    if (manager) {
        connect(manager, &DownloadManager::itemInserted, this, &LibrarySummary::inserted);
        connect(manager, &DownloadManager::itemRemoved, this, &LibrarySummary::removed);
        connect(manager, &DownloadManager::itemChanged, this, &LibrarySummary::rowChanged);
        connect(manager, &DownloadManager::rowsChanged, this, &LibrarySummary::recount);
        // A reset gives no rows to match against the mirror, so the list is counted from scratch.
        connect(manager, &DownloadManager::listReset, this, &LibrarySummary::count);
        connect(manager, &DownloadManager::settingsChanged, this, &LibrarySummary::itemsChanged);
        connect(manager, &DownloadManager::speedsChanged, this, &LibrarySummary::speedChanged);
    }
    // Runs with a null manager too, leaving an empty mirror and zero counts.
    count();
    emit managerChanged();
    emit speedChanged();
}

QVariantList LibrarySummary::filters()
{
    QVariantList entries;
    for (const DownloadFilter filter : DownloadFilter::allCases) {
        entries.append(QVariantMap{
            {QStringLiteral("key"), filter.rawValue()},
            {QStringLiteral("title"), filter.title()},
            {QStringLiteral("symbol"), filter.symbol()},
        });
    }
    return entries;
}

QVariantList LibrarySummary::counts() const
{
    QVariantList counts;
    for (const DownloadFilter filter : DownloadFilter::allCases)
        counts.append(filterCount(filter));
    return counts;
}

QString LibrarySummary::subtitle() const
{
    return isActive() ? QStringLiteral("Your files are on their way.")
                      : QStringLiteral("A little more control over every download.");
}

QString LibrarySummary::speedValue() const
{
    return Display::speed(m_manager ? m_manager->totalSpeed() : 0);
}

QString LibrarySummary::speedCaption() const
{
    return speedCaption(activeCount());
}

QString LibrarySummary::speedCaption(qint64 active)
{
    // The same plural for one download.
    if (active == 0)
        return QStringLiteral("Ready when you are");
    return QStringLiteral("Across %1 active downloads").arg(active);
}

QString LibrarySummary::slotsValue() const
{
    return slotsValue(activeCount(), settings().simultaneousDownloads);
}

QString LibrarySummary::slotsValue(qint64 active, qint64 limit)
{
    // The figure never drops below the running count: 2 active with a limit of 3 shows "2 / 3",
    // while 5 active with a limit of 3 shows "5 / 5".
    return QStringLiteral("%1 / %2").arg(active).arg(std::max(limit, active));
}

QString LibrarySummary::slotsCaption() const
{
    return QStringLiteral("%1 queued").arg(filterCount(DownloadFilter::queued));
}

int LibrarySummary::slotCapacity() const
{
    return int(settings().simultaneousDownloads);
}

QVariant LibrarySummary::slotItemsValue() const
{
    QList<DownloadItem> items;
    if (m_manager) {
        for (const qsizetype row : m_slotRows)
            items.append(m_manager->items().at(row));
    }
    return QVariant::fromValue(items);
}

QString LibrarySummary::completedValue() const
{
    return QString::number(filterCount(DownloadFilter::completed));
}

QString LibrarySummary::footerStatus() const
{
    return isActive() ? QStringLiteral("Downloading · Keep the app open to continue transfers")
                      : QStringLiteral("Ready to download");
}

QString LibrarySummary::footerSettings() const
{
    const DownloadSettings current = settings();
    return QStringLiteral("%1 simultaneous · up to %2 connections")
        .arg(current.simultaneousDownloads)
        .arg(current.connectionsPerDownload);
}

QString LibrarySummary::saveFolderPath() const
{
    // cleanPath drops a trailing separator, so saveFolderName's fileName gets the last folder name
    // rather than an empty string.
    return QDir::cleanPath(settings().directory.toLocalFile());
}

QString LibrarySummary::saveFolderName() const
{
    return QFileInfo(saveFolderPath()).fileName();
}

void LibrarySummary::openSaveFolder() const
{
    DesktopOpener::open(settings().directory, m_manager);
}

QList<qsizetype> LibrarySummary::slotRows(const std::vector<DownloadStatus> &statuses, qint64 active)
{
    // New items go to the top, so the running ones lie near it: the walk stops at the last.
    QList<qsizetype> rows;
    // Example: statuses active, queued, active, active with active 2 keep row 0, skip row 1, keep
    // row 2 and stop, giving [2, 0]; prepending turns top-first order into oldest first.
    for (qsizetype row = 0; row < qsizetype(statuses.size()) && rows.size() < active; ++row) {
        if (statuses[row].isActive())
            rows.prepend(row);
    }
    return rows;
}

void LibrarySummary::count()
{
    m_statuses.clear();
    m_statusCounts.fill(0);
    if (m_manager) {
        m_statuses.reserve(m_manager->items().size());
        for (const DownloadItem &item : m_manager->items()) {
            m_statuses.push_back(item.status);
            ++m_statusCounts[item.status];
        }
    }
    // No real count is -1, so settle always emits itemsChanged after a full count.
    m_shownCounts.fill(-1);
    settle(true);
}

void LibrarySummary::inserted(int row)
{
    const DownloadStatus status = m_manager->items().at(row).status;
    // Inserting at the same index keeps the mirror aligned row for row with the manager's list.
    m_statuses.insert(m_statuses.begin() + row, status);
    ++m_statusCounts[status];
    // Only an active item can move the slot strip; the counts are checked by settle either way.
    settle(status.isActive());
}

void LibrarySummary::removed(int row)
{
    // The status is read from the mirror, which still holds the removed row's last counted status.
    const DownloadStatus status = m_statuses.at(row);
    --m_statusCounts[status];
    m_statuses.erase(m_statuses.begin() + row);
    settle(status.isActive());
}

void LibrarySummary::rowChanged(int row, DownloadManager::ItemChanges changes)
{
    if (changes.testFlag(DownloadManager::ItemChange::Status))
        recount(row, row);
    else if (m_slotRows.contains(row))
        // Byte progress moves the slot bars only; counts stay.
        emit slotItemsChanged();
}

void LibrarySummary::recount(int first, int last)
{
    const QList<DownloadItem> &items = m_manager->items();
    bool slotsTouched = false;
    for (int row = first; row <= last; ++row) {
        const DownloadStatus now = items.at(row).status;
        DownloadStatus &counted = m_statuses[row];
        // This check comes before the equality skip, so an active row whose status did not change
        // still refreshes the strip.
        slotsTouched = slotsTouched || now.isActive() || counted.isActive();
        if (now == counted)
            continue;
        // Example: queued to active lowers the queued count by one, raises the active count by one
        // and records active in the mirror.
        --m_statusCounts[counted];
        ++m_statusCounts[now];
        counted = now;
    }
    settle(slotsTouched);
}

void LibrarySummary::settle(bool slotsTouched)
{
    // Rows move with every insertion and removal; the strip hears only of its own items.
    m_slotRows = slotRows(m_statuses, activeCount());
    if (slotsTouched)
        emit slotItemsChanged();
    std::array<qint64, std::tuple_size_v<decltype(DownloadFilter::allCases)>> counts{};
    for (const DownloadFilter filter : DownloadFilter::allCases)
        counts[filter] = filterCount(filter);
    // Comparing the whole array means itemsChanged fires only when some filter's total differs
    // from what the views last heard.
    if (counts == m_shownCounts)
        return;
    m_shownCounts = counts;
    emit itemsChanged();
}

qint64 LibrarySummary::filterCount(DownloadFilter filter) const
{
    qint64 sum = 0;
    for (const DownloadStatus status : DownloadStatus::allCases)
        sum += filter.includes(status) ? m_statusCounts[status] : 0;
    return sum;
}

DownloadSettings LibrarySummary::settings() const
{
    // With no manager, a default DownloadSettings supplies the limit, folder and connection count.
    return m_manager ? m_manager->settings() : DownloadSettings{};
}
