/*
 * Builds the list of every status from the raw-value table and derives capitalised titles.
 */
#include "records/DownloadStatus.h"

const std::array<DownloadStatus, 7> DownloadStatus::allCases = RawValue::cases<DownloadStatus>(rawValues);

QString DownloadStatus::title() const
{
    QString text = rawValue();
    text[0] = text[0].toUpper();
    return text;
}
