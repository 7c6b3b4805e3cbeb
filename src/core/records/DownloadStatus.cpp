#include "records/DownloadStatus.h"

#include "records/RawValue.h"

const std::array<DownloadStatus, 7> DownloadStatus::allCases{queued, connecting, downloading, assembling,
                                                             paused, completed, failed};

std::optional<DownloadStatus> DownloadStatus::fromRawValue(QStringView text)
{
    return RawValue::find(allCases, text);
}

QString DownloadStatus::rawValue() const
{
    switch (m_value) {
    case queued:
        return QStringLiteral("queued");
    case connecting:
        return QStringLiteral("connecting");
    case downloading:
        return QStringLiteral("downloading");
    case assembling:
        return QStringLiteral("assembling");
    case paused:
        return QStringLiteral("paused");
    case completed:
        return QStringLiteral("completed");
    case failed:
        return QStringLiteral("failed");
    }
    Q_UNREACHABLE();
}

QString DownloadStatus::title() const
{
    QString text = rawValue();
    text[0] = text[0].toUpper();
    return text;
}
