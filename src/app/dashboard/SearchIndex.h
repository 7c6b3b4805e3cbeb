#pragma once

#include "records/DownloadItem.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <vector>

/// The library's searched texts, row for row, in the form containment compares, and the rows
/// a search finds in them. It is a plain value: a worker thread refreshes and reads it while
/// the window goes on, on a copy of the item list that no one changes.
class SearchIndex
{
public:
    /// Whether each row matched: 1 found, 0 not.
    using Matches = std::vector<uint8_t>;

    explicit SearchIndex(QLocale locale = QLocale());

    /// Brings the texts in step with `items`, folding again only rows whose item or file name
    /// differs from the one in their place; a library seen before costs one comparison a row.
    void follow(const QList<DownloadItem> &items);
    /// The rows whose folded name or host contains `foldedSearch`, after `follow`.
    [[nodiscard]] Matches find(const QString &foldedSearch) const;
    /// The file name row `row`'s texts were made from.
    [[nodiscard]] const QString &filename(size_t row) const { return m_rows[row].filename; }

private:
    struct Row
    {
        /// The item and file name the texts were made from.
        QUuid id;
        QString filename;
        QString name;
        QString host;
    };

    QLocale m_locale;
    std::vector<Row> m_rows;
};
