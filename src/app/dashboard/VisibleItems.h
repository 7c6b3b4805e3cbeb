#pragma once

#include "DownloadFilter.h"

#include <QLocale>
#include <QString>

/// The rule that picks the rows the dashboard lists: the selected filter, and a search that
/// matches the file name or the link's host.
namespace VisibleItems {

/// `text` in the form that containment compares: lowered by the locale, then case-folded.
[[nodiscard]] QString folded(const QString &text, const QLocale &locale);
/// Case-insensitive containment in `locale` that keeps diacritics apart ("e" never finds "é").
[[nodiscard]] bool contains(const QString &text, const QString &search, const QLocale &locale);
/// Whether a search, folded, is in an item's folded file name or host.
[[nodiscard]] bool found(const QString &name, const QString &host, const QString &search);
/// Whether `item` is listed; an empty search keeps every item of the filter, a search of
/// spaces is not empty.
[[nodiscard]] bool keeps(const DownloadItem &item, DownloadFilter filter, const QString &search,
                         const QLocale &locale = QLocale());

} // namespace VisibleItems
