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
    connect(this, &QAbstractProxyModel::sourceModelChanged, this, &VisibleItemsModel::followSource);
}

void VisibleItemsModel::followSource()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    m_searchTexts = {};
    const QAbstractItemModel *library = sourceModel();
    if (!library)
        return;
    m_sourceConnections << connect(library, &QAbstractItemModel::rowsAboutToBeInserted, this,
                                   &VisibleItemsModel::makeRoomForTexts);
    m_sourceConnections << connect(library, &QAbstractItemModel::rowsRemoved, this, &VisibleItemsModel::dropTexts);
    // Items that left the library leave the texts kept for them.
    m_sourceConnections << connect(library, &QAbstractItemModel::modelReset, this, [this] { m_searchTexts = {}; });
}

void VisibleItemsModel::makeRoomForTexts(const QModelIndex &, int first, int last)
{
    // Before the filter reads the new rows; their texts are made on first use.
    if (size_t(first) <= m_searchTexts.size())
        m_searchTexts.insert(m_searchTexts.begin() + first, size_t(last - first + 1), SearchText{});
}

void VisibleItemsModel::dropTexts(const QModelIndex &, int first, int last)
{
    const size_t end = std::min(m_searchTexts.size(), size_t(last) + 1);
    if (size_t(first) < end)
        m_searchTexts.erase(m_searchTexts.begin() + first, m_searchTexts.begin() + qsizetype(end));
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
    const SearchText &text = searchText(sourceRow, item);
    return VisibleItems::found(text.name, text.host, m_foldedSearch);
}

const VisibleItemsModel::SearchText &VisibleItemsModel::searchText(int sourceRow, const DownloadItem &item) const
{
    if (size_t(sourceRow) >= m_searchTexts.size())
        m_searchTexts.resize(size_t(sourceModel()->rowCount()));
    SearchText &text = m_searchTexts[size_t(sourceRow)];
    if (text.id != item.id || text.filename != item.filename) {
        text = {item.id, item.filename, VisibleItems::folded(item.filename, m_locale),
                VisibleItems::folded(item.source.host(), m_locale)};
    }
    return text;
}
