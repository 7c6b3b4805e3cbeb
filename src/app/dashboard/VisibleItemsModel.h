#pragma once

#include "DownloadFilter.h"
#include "SearchIndex.h"

#include <QFutureWatcher>
#include <QList>
#include <QLocale>
#include <QSortFilterProxyModel>
#include <QUuid>
#include <QtQmlIntegration>

#include <memory>
#include <vector>

/// The rows the dashboard lists: the library narrowed by the selected filter and the search,
/// in the engine's order. A new search is worked out on a worker thread, so the field shows
/// each key at once; its rows then replace the list in one reset, unless a newer key or a
/// change of the library's rows has overtaken them.
class VisibleItemsModel : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    /// A filter's raw value ("all", "active", ...).
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(QString filterTitle READ filterTitle NOTIFY filterChanged)
    /// The search field's text, untrimmed.
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    /// The rows still show an earlier search while the latest one is worked out.
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)

public:
    explicit VisibleItemsModel(QObject *parent = nullptr);

    [[nodiscard]] QString filter() const { return m_filter.rawValue(); }
    void setFilter(const QString &filter);
    [[nodiscard]] QString filterTitle() const { return m_filter.title(); }
    [[nodiscard]] QString search() const { return m_search; }
    void setSearch(const QString &search);
    [[nodiscard]] int count() const { return rowCount(); }
    [[nodiscard]] bool searching() const { return m_searching; }

    /// The row of the item with `id` in this list, or -1.
    Q_INVOKABLE int rowOf(const QUuid &id) const;

signals:
    void filterChanged();
    void searchChanged();
    void countChanged();
    void searchingChanged();

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    /// What the worker found for one search over one state of the library.
    struct Found
    {
        QString search;
        QString foldedSearch;
        /// The library's rows changed this many times before the search began.
        quint64 libraryVersion = 0;
        /// The library as the search began; let go of once the index has followed it.
        QList<DownloadItem> items;
        std::shared_ptr<SearchIndex> index;
        SearchIndex::Matches matches;
    };

    /// Whether the shown search finds a row, and the file name that was decided on.
    struct Verdict
    {
        QString filename;
        int8_t found = -1;
    };

    /// Keeps the verdicts row for row with the library as rows come and go.
    void followSource();
    void makeRoomForVerdicts(const QModelIndex &parent, int first, int last);
    void dropVerdicts(const QModelIndex &parent, int first, int last);
    void libraryRowsChanged();

    /// Hands the latest search to the worker, unless it is busy: its result then starts the next.
    void startSearch();
    void searchDone();
    /// Shows `search`'s rows, in one reset when the rows listed change.
    void show(const QString &search, const QString &foldedSearch, const SearchIndex *index,
              const SearchIndex::Matches &matches);
    void setSearching(bool searching);
    /// Whether the shown search finds the row, decided once per file name.
    [[nodiscard]] bool found(int sourceRow, const DownloadItem &item) const;
    [[nodiscard]] bool found(const DownloadItem &item, const QString &foldedSearch) const;
    [[nodiscard]] const QList<DownloadItem> *libraryItems() const;

    DownloadFilter m_filter = DownloadFilter::all;
    QString m_search;
    /// The search the rows show, and its folded form.
    QString m_shownSearch;
    QString m_foldedShownSearch;
    QLocale m_locale;
    /// The folded texts, kept between searches; the worker holds them while it searches.
    std::shared_ptr<SearchIndex> m_index;
    /// Row for row with the library, found by position instead of looked up by id.
    mutable std::vector<Verdict> m_verdicts;
    quint64 m_libraryVersion = 0;
    QFutureWatcher<Found> m_worker;
    bool m_searching = false;
    QList<QMetaObject::Connection> m_sourceConnections;
};
