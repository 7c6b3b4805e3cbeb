/*
 * Maps a download status to the colours its progress is drawn in. Moving or finished downloads use
 * the fixed accent or a colour per connection. Every other status reads the palette singleton at
 * call time, so callers must ask again after a palette change.
 */
#include "ProgressColors.h"

#include "Palette.h"

namespace {

bool movesOrIsDone(DownloadStatus status)
{
    return status == DownloadStatus::downloading || status == DownloadStatus::assembling
        || status == DownloadStatus::completed;
}

} // namespace

namespace ProgressColors {

QColor forStatus(DownloadStatus status)
{
    if (movesOrIsDone(status))
        return Palette::accent();
    const Palette *palette = Palette::instance();
    switch (status) {
    case DownloadStatus::queued:
    case DownloadStatus::connecting:
        return palette->secondary();
    case DownloadStatus::paused:
        return palette->orange();
    // Every status not named above, including failure, falls through to red.
    default:
        return palette->red();
    }
}

QList<QColor> connectionPalette()
{
    return {Palette::accent(), QColor::fromRgbF(0.18f, 0.52f, 0.82f), QColor::fromRgbF(0.40f, 0.43f, 0.78f),
            QColor::fromRgbF(0.10f, 0.60f, 0.68f)};
}

QColor forConnection(DownloadStatus status, qint64 connectionId)
{
    if (!movesOrIsDone(status))
        return forStatus(status);
    const QList<QColor> colors = connectionPalette();
    // Segment indices are never negative; the remainder is kept in range all the same.
    return colors.at(int(((connectionId % colors.size()) + colors.size()) % colors.size()));
}

} // namespace ProgressColors
