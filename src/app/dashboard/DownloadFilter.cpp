/*
 * Gives each sidebar filter its title, symbol name and status test, so a view can keep or drop an
 * item by its status alone. The all and active filters have fixed titles; every other title is the
 * raw value with its first letter upper-cased.
 */
#include "DownloadFilter.h"

const std::array<DownloadFilter, 6> DownloadFilter::allCases = RawValue::cases<DownloadFilter>(rawValues);

QString DownloadFilter::title() const
{
    if (m_value == all)
        return QStringLiteral("All downloads");
    if (m_value == active)
        return QStringLiteral("Downloading");
    // The raw value "paused" becomes "Paused". Every raw value in the table is non-empty, so
    // reading the first character is in range.
    QString text = rawValue();
    text[0] = text[0].toUpper();
    return text;
}

QString DownloadFilter::symbol() const
{
    switch (m_value) {
    case all:
        return QStringLiteral("tray.full");
    case active:
        return QStringLiteral("arrow.down.circle");
    case queued:
        return QStringLiteral("clock");
    case completed:
        return QStringLiteral("checkmark.circle");
    case paused:
        return QStringLiteral("pause.circle");
    case failed:
        return QStringLiteral("exclamationmark.circle");
    }
    Q_UNREACHABLE();
}

bool DownloadFilter::includes(DownloadStatus status) const
{
    switch (m_value) {
    case all:
        return true;
    case active:
        return status.isActive();
    case queued:
        return status == DownloadStatus::queued;
    case completed:
        return status == DownloadStatus::completed;
    case paused:
        return status == DownloadStatus::paused;
    case failed:
        return status == DownloadStatus::failed;
    }
    Q_UNREACHABLE();
}
