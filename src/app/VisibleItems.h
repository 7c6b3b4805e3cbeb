#pragma once

#include "DownloadFilter.h"

#include <QLocale>
#include <QString>

/// The rule that picks the rows the dashboard lists: the selected filter, and a search that
/// matches the file name or the link's host.
namespace VisibleItems {

/// Case-insensitive containment in `locale` that keeps diacritics apart ("e" never finds "é").
[[nodiscard]] bool contains(const QString &text, const QString &search, const QLocale &locale);
/// Whether `item` is listed; an empty search keeps every item of the filter, a search of
/// spaces is not empty.
[[nodiscard]] bool keeps(const DownloadItem &item, DownloadFilter filter, const QString &search,
                         const QLocale &locale = QLocale());

} // namespace VisibleItems
