/*
 * Picks what the library shows when a list is empty: a search case, a filter case, or the
 * empty-library case, chosen from the current search text and sidebar filter. Both setters emit
 * one shared changed signal. symbol, title and subtitle each recompute the case from both values,
 * so they always agree.
 */
#include "EmptyState.h"

#include "DownloadFilter.h"

namespace {

DownloadFilter chosen(const QString &filter)
{
    // An unknown raw value falls back to all, which shows the empty-library case.
    return DownloadFilter::fromRawValue(filter).value_or(DownloadFilter::all);
}

} // namespace

EmptyState::EmptyState(QObject *parent)
    : QObject(parent)
{
}

void EmptyState::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    emit changed();
}

void EmptyState::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    emit changed();
}

EmptyState::Case EmptyState::currentCase() const
{
    // Any search text takes precedence over the filter.
    if (!m_search.isEmpty())
        return Case::search;
    return chosen(m_filter) == DownloadFilter::all ? Case::emptyLibrary : Case::filter;
}

QString EmptyState::symbol() const
{
    switch (currentCase()) {
    case Case::search:
        return QStringLiteral("magnifyingglass");
    case Case::filter:
        return chosen(m_filter).symbol();
    case Case::emptyLibrary:
        return QStringLiteral("tray.and.arrow.down");
    }
    Q_UNREACHABLE();
}

QString EmptyState::title() const
{
    switch (currentCase()) {
    case Case::search:
        return QStringLiteral("No matching downloads");
    case Case::filter:
        // Built from the filter's lower-cased title: paused gives "No paused files" and active
        // gives "No downloading files".
        return QStringLiteral("No ") + chosen(m_filter).title().toLower() + QStringLiteral(" files");
    case Case::emptyLibrary:
        return QStringLiteral("Your next download starts here.");
    }
    Q_UNREACHABLE();
}

QString EmptyState::subtitle() const
{
    switch (currentCase()) {
    case Case::search:
        return QStringLiteral("Try another file name or website.");
    case Case::filter:
        return QStringLiteral("Downloads with this status will appear here.");
    case Case::emptyLibrary:
        return QString::fromUtf8("Paste a link. We’ll take care of the transfer.\n"
                                 "Pause, pick up later, and keep everything in one place.");
    }
    Q_UNREACHABLE();
}
