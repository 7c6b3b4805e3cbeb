#include "VisibleItems.h"

#include <algorithm>

namespace VisibleItems {

QString folded(const QString &text, const QLocale &locale)
{
    // Plain ASCII lowers alike in every language but those with a dotless i, and has nothing
    // left to fold: the quick way for the common name, long libraries fold thousands at once.
    const bool dotlessI = locale.language() == QLocale::Turkish || locale.language() == QLocale::Azerbaijani;
    if (!dotlessI && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toLower();
    // The locale lowers letters the way its language does (a Turkish dotted capital I);
    // Unicode case folding then catches what the locale leaves.
    return locale.toLower(text).toCaseFolded();
}

bool contains(const QString &text, const QString &search, const QLocale &locale)
{
    return folded(text, locale).contains(folded(search, locale));
}

bool found(const QString &name, const QString &host, const QString &search)
{
    return name.contains(search) || (!host.isEmpty() && host.contains(search));
}

bool keeps(const DownloadItem &item, DownloadFilter filter, const QString &search, const QLocale &locale)
{
    if (!filter.includes(item))
        return false;
    if (search.isEmpty())
        return true;
    return found(folded(item.filename, locale), folded(item.source.host(), locale), folded(search, locale));
}

} // namespace VisibleItems
