#include "VisibleItemsModel.h"

#include "DownloadListModel.h"
#include "VisibleItems.h"

VisibleItemsModel::VisibleItemsModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // A status change can move a row in or out; byte progress never does.
    setFilterRole(DownloadListModel::StatusRole);
    setDynamicSortFilter(true);
    connect(this, &QAbstractItemModel::rowsInserted, this, &VisibleItemsModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &VisibleItemsModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &VisibleItemsModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &VisibleItemsModel::countChanged);
    // Items that left the library leave the texts kept for them.
    connect(this, &QAbstractItemModel::modelReset, this, [this] { m_searchTexts = {}; });
}

void VisibleItemsModel::setFilter(const QString &filter)
{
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
    m_foldedSearch = VisibleItems::folded(search, m_locale);
    invalidateRowsFilter();
    emit searchChanged();
}

int VisibleItemsModel::rowOf(const QUuid &id) const
{
    const auto *library = qobject_cast<const DownloadListModel *>(sourceModel());
    const auto row = library && library->manager() ? library->manager()->rowOf(id) : std::nullopt;
    return row ? mapFromSource(library->index(int(*row))).row() : -1;
}

bool VisibleItemsModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const auto *library = qobject_cast<const DownloadListModel *>(sourceModel());
    const DownloadItem &item = library->manager()->items().at(sourceRow);
    if (!m_filter.includes(item))
        return false;
    if (m_search.isEmpty())
        return true;
    const SearchText &text = searchText(item);
    return VisibleItems::found(text.name, text.host, m_foldedSearch);
}

const VisibleItemsModel::SearchText &VisibleItemsModel::searchText(const DownloadItem &item) const
{
    auto found = m_searchTexts.find(item.id);
    if (found == m_searchTexts.end() || found->filename != item.filename) {
        found = m_searchTexts.insert(item.id, {item.filename, VisibleItems::folded(item.filename, m_locale),
                                               VisibleItems::folded(item.source.host(), m_locale)});
    }
    return *found;
}
