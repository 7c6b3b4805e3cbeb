#pragma once

#include "records/DownloadStatus.h"

#include <QColor>
#include <QList>

/// The colours that progress is drawn in, by a download's status.
namespace ProgressColors {

/// Accent while the download moves or is done, orange when paused, red when failed,
/// secondary while it waits (queued, connecting).
[[nodiscard]] QColor forStatus(DownloadStatus status);

/// The four colours that tell the connections of one download apart, by segment index.
[[nodiscard]] QList<QColor> connectionPalette();

/// A connection's colour: its palette entry while the download moves or is done, else the
/// status colour.
[[nodiscard]] QColor forConnection(DownloadStatus status, qint64 connectionId);

} // namespace ProgressColors
