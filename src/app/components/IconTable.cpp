/*
 * Looks system-symbol names up in a static table of symbol and icon file name pairs, and builds
 * resource paths and qrc URLs from the match.
 */
#include "IconTable.h"

#include "AppLog.h"

#include <utility>
#include <vector>

namespace {

using Entry = std::pair<QString, QString>;

const std::vector<Entry> &entries()
{
    // Built once on first use; function-local static initialisation is thread-safe.
    static const std::vector<Entry> table{
#include "IconTableEntries.inc"
    };
    return table;
}

} // namespace

namespace IconTable {

QStringList symbols()
{
    QStringList names;
    for (const Entry &entry : entries())
        names.append(entry.first);
    return names;
}

QString iconName(const QString &symbol)
{
    for (const Entry &entry : entries()) {
        if (entry.first == symbol)
            return entry.second;
    }
    // An empty name returns empty without a warning; an unknown non-empty one is logged on every
    // lookup.
    if (!symbol.isEmpty())
        qCWarning(appLog) << "no icon for the symbol" << symbol;
    return {};
}

QString resourcePath(const QString &symbol)
{
    const QString icon = iconName(symbol);
    if (icon.isEmpty())
        return {};
    return QStringLiteral(":" ORVELLA_COMPONENTS_RESOURCE_PREFIX "/icons/%1.svg").arg(icon);
}

QUrl source(const QString &symbol)
{
    const QString path = resourcePath(symbol);
    // Prefixing "qrc" turns ":/…" into "qrc:/…".
    return path.isEmpty() ? QUrl() : QUrl(QStringLiteral("qrc") + path);
}

} // namespace IconTable
