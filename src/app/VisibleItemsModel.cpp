/*
 * Narrows the download list to the rows the dashboard shows by handing each source row's item,
 * with the current filter and search, to VisibleItems::keeps. The setters rerun the filter only on
 * a real change, and every kind of row-count change is forwarded to countChanged.
 */
#include "VisibleItemsModel.h"

#include "DownloadListModel.h"
#include "VisibleItems.h"

VisibleItemsModel::VisibleItemsModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // A status change can move a row in or out; byte progress never does.
    setFilterRole(DownloadListModel::StatusRole);
    setDynamicSortFilter(true);
    // Inserts, removals, resets and layout changes can each change rowCount, so each one is
    // forwarded.
    connect(this, &QAbstractItemModel::rowsInserted, this, &VisibleItemsModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &VisibleItemsModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &VisibleItemsModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &VisibleItemsModel::countChanged);
}

void VisibleItemsModel::setFilter(const QString &filter)
{
    // A name that fromRawValue does not recognise selects all.
    const auto chosen = DownloadFilter::fromRawValue(filter).value_or(DownloadFilter::all);
    if (chosen == m_filter)
        return;
    m_filter = chosen;
    invalidateRowsFilter();
    emit filterChanged();
}

void VisibleItemsModel::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    invalidateRowsFilter();
    emit searchChanged();
}

int VisibleItemsModel::rowOf(const QUuid &id) const
{
    // A linear scan over the filtered rows only; an id that is filtered out or absent gives -1.
    for (int row = 0; row < rowCount(); ++row) {
        if (index(row, 0).data(DownloadListModel::IdRole).toUuid() == id)
            return row;
    }
    return -1;
}

bool VisibleItemsModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex source = sourceModel()->index(sourceRow, 0, sourceParent);
    const auto item = source.data(DownloadListModel::ItemRole).value<DownloadItem>();
    // No locale is passed, so matching uses the default QLocale.
    return VisibleItems::keeps(item, m_filter, m_search);
}
