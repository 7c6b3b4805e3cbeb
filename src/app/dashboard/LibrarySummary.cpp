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
    if (m_manager)
        disconnect(m_manager, nullptr, this, nullptr);
    m_manager = manager;
    if (manager) {
        connect(manager, &DownloadManager::itemsChanged, this, &LibrarySummary::count);
        connect(manager, &DownloadManager::settingsChanged, this, &LibrarySummary::count);
        connect(manager, &DownloadManager::speedsChanged, this, &LibrarySummary::speedChanged);
        connect(manager, &DownloadManager::itemChanged, this, &LibrarySummary::progressChanged);
    }
    count();
    emit managerChanged();
    emit speedChanged();
}

QVariantList LibrarySummary::filters() const
{
    QVariantList entries;
    for (const DownloadFilter filter : DownloadFilter::allCases) {
        entries.append(QVariantMap{
            {QStringLiteral("key"), filter.rawValue()},
            {QStringLiteral("title"), filter.title()},
            {QStringLiteral("symbol"), filter.symbol()},
            {QStringLiteral("count"), m_filterCounts.at(filter)},
        });
    }
    return entries;
}

QString LibrarySummary::subtitle() const
{
    return m_active > 0 ? QStringLiteral("Your files are on their way.")
                        : QStringLiteral("A little more control over every download.");
}

QString LibrarySummary::speedValue() const
{
    return Display::speed(m_manager ? m_manager->totalSpeed() : 0);
}

QString LibrarySummary::speedCaption() const
{
    return speedCaption(m_active);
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
    return slotsValue(m_active, settings().simultaneousDownloads);
}

QString LibrarySummary::slotsValue(qint64 active, qint64 limit)
{
    return QStringLiteral("%1 / %2").arg(active).arg(std::max(limit, active));
}

QString LibrarySummary::slotsCaption() const
{
    return QStringLiteral("%1 queued").arg(m_queued);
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
    return QString::number(m_completed);
}

QString LibrarySummary::footerStatus() const
{
    return m_active > 0 ? QStringLiteral("Downloading · Keep the app open to continue transfers")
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

QList<qsizetype> LibrarySummary::slotRows(const QList<DownloadItem> &items)
{
    QList<qsizetype> rows;
    for (qsizetype row = items.size() - 1; row >= 0; --row) {
        if (items.at(row).status.isActive())
            rows.append(row);
    }
    return rows;
}

void LibrarySummary::count()
{
    m_filterCounts.fill(0);
    m_active = m_queued = m_completed = 0;
    m_slotRows = m_manager ? slotRows(m_manager->items()) : QList<qsizetype>();
    if (m_manager) {
        for (const DownloadItem &item : m_manager->items()) {
            for (const DownloadFilter filter : DownloadFilter::allCases)
                m_filterCounts[filter] += filter.includes(item) ? 1 : 0;
        }
        m_active = m_filterCounts.at(DownloadFilter::active);
        m_queued = m_filterCounts.at(DownloadFilter::queued);
        m_completed = m_filterCounts.at(DownloadFilter::completed);
    }
    emit itemsChanged();
    emit slotItemsChanged();
}

void LibrarySummary::progressChanged(int row)
{
    if (m_slotRows.contains(row))
        emit slotItemsChanged();
}

DownloadSettings LibrarySummary::settings() const
{
    return m_manager ? m_manager->settings() : DownloadSettings{};
}
