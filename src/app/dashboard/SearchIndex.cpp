/*
 * Caches each library row's folded file name and host so that repeated searches only compare
 * strings: follow refolds rows whose id or file name changed, and find tests every cached row
 * against an already folded search.
 */
#include "SearchIndex.h"

#include "VisibleItems.h"

SearchIndex::SearchIndex(QLocale locale)
    : m_locale(std::move(locale))
{
}

void SearchIndex::follow(const QList<DownloadItem> &items)
{
    // Shrinking drops trailing rows; new rows start default-constructed.
    m_rows.resize(size_t(items.size()));
    for (qsizetype index = 0; index < items.size(); ++index) {
        const DownloadItem &item = items.at(index);
        Row &row = m_rows[size_t(index)];
        if (row.id == item.id && row.filename == item.filename)
            continue;
        row = {item.id, item.filename, VisibleItems::folded(item.filename, m_locale),
               VisibleItems::folded(item.source.host(), m_locale)};
    }
}

SearchIndex::Matches SearchIndex::find(const QString &foldedSearch) const
{
    Matches matches(m_rows.size());
    for (size_t index = 0; index < m_rows.size(); ++index)
        matches[index] = VisibleItems::found(m_rows[index].name, m_rows[index].host, foldedSearch) ? 1 : 0;
    return matches;
}
