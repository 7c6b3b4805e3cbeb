/*
 * Stateless formatting and conversion helpers shared by the progress views.
 */
#include "ProgressText.h"

#include <cmath>

namespace ProgressText {

qint64 wholePercent(double fraction)
{
    // For example, 0.999 gives 99.9, truncated to 99, so 100% shows only at a fraction of 1.
    return qint64(std::trunc(fraction * 100));
}

QString sizeUnknownNote()
{
    return QStringLiteral("received · size unknown");
}

std::optional<DownloadStatus> statusFromValue(int value)
{
    for (const DownloadStatus status : DownloadStatus::allCases) {
        if (int(DownloadStatus::Value(status)) == value)
            return status;
    }
    return std::nullopt;
}

} // namespace ProgressText
