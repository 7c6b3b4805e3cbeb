#pragma once

#include "DownloadFilter.h"

#include <QLocale>

#include <QList>
#include <QSortFilterProxyModel>
#include <QUuid>
#include <QtQmlIntegration>

#include <vector>

/// The rows the dashboard lists: the library narrowed by the selected filter and the search,
/// in the engine's order.
class VisibleItemsModel : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    /// A filter's raw value ("all", "active", ...).
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    /// The search field's text, untrimmed.
    Q_PROPERTY(QString filterTitle READ filterTitle NOTIFY filterChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit VisibleItemsModel(QObject *parent = nullptr);

    [[nodiscard]] QString filter() const { return m_filter.rawValue(); }
    void setFilter(const QString &filter);
    [[nodiscard]] QString filterTitle() const { return m_filter.title(); }
    [[nodiscard]] QString search() const { return m_search; }
    void setSearch(const QString &search);
    [[nodiscard]] int count() const { return rowCount(); }

    /// The row of the item with `id` in this list, or -1.
    Q_INVOKABLE int rowOf(const QUuid &id) const;

signals:
    void filterChanged();
    void searchChanged();
    void countChanged();

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    /// An item's searched texts in the form containment compares, kept between keys so a
    /// key costs one scan of short texts, not a lowering of every name.
    struct SearchText
    {
        /// The item and file name the texts were made from; another item in the row, or a
        /// renamed one, makes them again.
        QUuid id;
        QString filename;
        QString name;
        QString host;
    };

    /// Keeps the texts row for row with the library as rows come and go.
    void followSource();
    void makeRoomForTexts(const QModelIndex &parent, int first, int last);
    void dropTexts(const QModelIndex &parent, int first, int last);
    [[nodiscard]] const SearchText &searchText(int sourceRow, const DownloadItem &item) const;

    DownloadFilter m_filter = DownloadFilter::all;
    QString m_search;
    QString m_foldedSearch;
    QLocale m_locale;
    /// Row for row with the library, found by position instead of looked up by id.
    mutable std::vector<SearchText> m_searchTexts;
    QList<QMetaObject::Connection> m_sourceConnections;
};
