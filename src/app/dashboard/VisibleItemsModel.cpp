#include "VisibleItemsModel.h"

#include "DownloadListModel.h"
#include "VisibleItems.h"

#include <QPromise>
#include <QThreadPool>

VisibleItemsModel::VisibleItemsModel(QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_index(std::make_shared<SearchIndex>(m_locale))
{
    // A status change can move a row in or out; byte progress never does.
    setFilterRole(DownloadListModel::StatusRole);
    setDynamicSortFilter(true);
    connect(this, &QAbstractItemModel::rowsInserted, this, &VisibleItemsModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &VisibleItemsModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &VisibleItemsModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &VisibleItemsModel::countChanged);
    connect(this, &QAbstractProxyModel::sourceModelChanged, this, &VisibleItemsModel::followSource);
    connect(&m_worker, &QFutureWatcherBase::finished, this, &VisibleItemsModel::searchDone);
}

void VisibleItemsModel::followSource()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    m_verdicts = {};
    libraryRowsChanged();
    const QAbstractItemModel *library = sourceModel();
    if (!library)
        return;
    m_sourceConnections << connect(library, &QAbstractItemModel::rowsAboutToBeInserted, this,
                                   &VisibleItemsModel::makeRoomForVerdicts);
    m_sourceConnections << connect(library, &QAbstractItemModel::rowsRemoved, this, &VisibleItemsModel::dropVerdicts);
    // Items that left the library leave the verdicts kept for them.
    m_sourceConnections << connect(library, &QAbstractItemModel::modelReset, this, [this] {
        m_verdicts = {};
        libraryRowsChanged();
    });
}

void VisibleItemsModel::makeRoomForVerdicts(const QModelIndex &, int first, int last)
{
    // Before the filter reads the new rows; their verdicts are made on first use.
    if (size_t(first) <= m_verdicts.size())
        m_verdicts.insert(m_verdicts.begin() + first, size_t(last - first + 1), Verdict{});
    libraryRowsChanged();
}

void VisibleItemsModel::dropVerdicts(const QModelIndex &, int first, int last)
{
    const size_t end = std::min(m_verdicts.size(), size_t(last) + 1);
    if (size_t(first) < end)
        m_verdicts.erase(m_verdicts.begin() + first, m_verdicts.begin() + qsizetype(end));
    libraryRowsChanged();
}

void VisibleItemsModel::libraryRowsChanged()
{
    // A search under way was worked out on rows that have moved: its result is not applied.
    ++m_libraryVersion;
}

void VisibleItemsModel::setFilter(const QString &filter)
{
    const auto chosen = DownloadFilter::fromRawValue(filter).value_or(DownloadFilter::all);
    if (chosen == m_filter)
        return;
    // One reset: removing the rows of another status one stretch at a time told the list of
    // thousands of changes.
    beginResetModel();
    m_filter = chosen;
    endResetModel();
    emit filterChanged();
}

void VisibleItemsModel::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    emit searchChanged();
    if (search.isEmpty())
        show({}, {}, nullptr, {});
    else
        startSearch();
}

void VisibleItemsModel::startSearch()
{
    setSearching(true);
    // The worker holds the index while it searches; its result starts the next search.
    if (!m_index)
        return;
    const QList<DownloadItem> *items = libraryItems();
    // The list is shared, not copied: the engine's next change copies it, never this one.
    Found job{m_search,           VisibleItems::folded(m_search, m_locale),
              m_libraryVersion,   items ? *items : QList<DownloadItem>(),
              std::move(m_index), {}};
    auto promise = std::make_shared<QPromise<Found>>();
    m_worker.setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, job = std::move(job)]() mutable {
        job.index->follow(job.items);
        // Let go of the list at once: while a copy lives, the engine's next change of an
        // item copies the whole list.
        job.items = {};
        job.matches = job.index->find(job.foldedSearch);
        promise->addResult(std::move(job));
        promise->finish();
    });
}

void VisibleItemsModel::searchDone()
{
    Found result = m_worker.result();
    m_index = std::move(result.index);
    if (m_search.isEmpty())
        return;
    // Only the rows of the search in the field, over the rows the library still has, are shown.
    if (result.search != m_search || result.libraryVersion != m_libraryVersion) {
        startSearch();
        return;
    }
    show(result.search, result.foldedSearch, m_index.get(), result.matches);
}

void VisibleItemsModel::show(const QString &search, const QString &foldedSearch, const SearchIndex *index,
                             const SearchIndex::Matches &matches)
{
    const QList<DownloadItem> *items = libraryItems();
    const qsizetype rows = items ? items->size() : 0;
    std::vector<Verdict> verdicts(index ? size_t(rows) : 0);
    bool changes = false;
    for (qsizetype row = 0; row < rows; ++row) {
        const DownloadItem &item = items->at(row);
        bool shown = true;
        if (index) {
            // A row renamed while the worker searched is decided on its new name.
            const QString &searched = index->filename(size_t(row));
            shown = searched == item.filename ? matches[size_t(row)] != 0 : found(item, foldedSearch);
            verdicts[size_t(row)] = {item.filename, int8_t(shown)};
        }
        if (!changes && m_filter.includes(item))
            changes = (m_shownSearch.isEmpty() || found(int(row), item)) != shown;
    }
    if (changes)
        beginResetModel();
    m_shownSearch = search;
    m_foldedShownSearch = foldedSearch;
    m_verdicts = std::move(verdicts);
    if (changes)
        endResetModel();
    setSearching(false);
}

void VisibleItemsModel::setSearching(bool searching)
{
    if (searching == m_searching)
        return;
    m_searching = searching;
    emit searchingChanged();
}

int VisibleItemsModel::rowOf(const QUuid &id) const
{
    const auto *library = qobject_cast<const DownloadListModel *>(sourceModel());
    const auto row = library && library->manager() ? library->manager()->rowOf(id) : std::nullopt;
    return row ? mapFromSource(library->index(int(*row))).row() : -1;
}

bool VisibleItemsModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const DownloadItem &item = libraryItems()->at(sourceRow);
    if (!m_filter.includes(item))
        return false;
    return m_shownSearch.isEmpty() || found(sourceRow, item);
}

bool VisibleItemsModel::found(int sourceRow, const DownloadItem &item) const
{
    if (size_t(sourceRow) >= m_verdicts.size())
        m_verdicts.resize(size_t(sourceModel()->rowCount()));
    Verdict &verdict = m_verdicts[size_t(sourceRow)];
    // A row added since, or renamed, is decided here, on its own.
    if (verdict.found < 0 || verdict.filename != item.filename)
        verdict = {item.filename, int8_t(found(item, m_foldedShownSearch))};
    return verdict.found > 0;
}

bool VisibleItemsModel::found(const DownloadItem &item, const QString &foldedSearch) const
{
    return VisibleItems::found(VisibleItems::folded(item.filename, m_locale),
                               VisibleItems::folded(item.source.host(), m_locale), foldedSearch);
}

const QList<DownloadItem> *VisibleItemsModel::libraryItems() const
{
    const auto *library = qobject_cast<const DownloadListModel *>(sourceModel());
    return library && library->manager() ? &library->manager()->items() : nullptr;
}
