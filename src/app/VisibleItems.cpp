#include "VisibleItems.h"

namespace VisibleItems {

bool contains(const QString &text, const QString &search, const QLocale &locale)
{
    // The locale lowers letters the way its language does (a Turkish dotted capital I);
    // Unicode case folding then catches what the locale leaves.
    return locale.toLower(text).contains(locale.toLower(search), Qt::CaseInsensitive);
}

bool keeps(const DownloadItem &item, DownloadFilter filter, const QString &search, const QLocale &locale)
{
    if (!filter.includes(item))
        return false;
    if (search.isEmpty())
        return true;
    const QString host = item.source.host();
    return contains(item.filename, search, locale) || (!host.isEmpty() && contains(host, search, locale));
}

} // namespace VisibleItems
