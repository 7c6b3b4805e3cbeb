#include "DownloadFilter.h"

#include "records/RawValue.h"

const std::array<DownloadFilter, 6> DownloadFilter::allCases{all, active, queued, completed, paused, failed};

std::optional<DownloadFilter> DownloadFilter::fromRawValue(QStringView text)
{
    return RawValue::find(allCases, text);
}

QString DownloadFilter::rawValue() const
{
    switch (m_value) {
    case all:
        return QStringLiteral("all");
    case active:
        return QStringLiteral("active");
    case queued:
        return QStringLiteral("queued");
    case completed:
        return QStringLiteral("completed");
    case paused:
        return QStringLiteral("paused");
    case failed:
        return QStringLiteral("failed");
    }
    Q_UNREACHABLE();
}

QString DownloadFilter::title() const
{
    if (m_value == all)
        return QStringLiteral("All downloads");
    if (m_value == active)
        return QStringLiteral("Downloading");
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
