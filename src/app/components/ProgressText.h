#pragma once

#include <QString>
#include <QtGlobal>

#include "records/DownloadStatus.h"

#include <optional>

/// Texts shared by the progress views.
namespace ProgressText {

/// A fraction (0 to 1) as a whole percentage, truncated toward zero, never rounded.
[[nodiscard]] qint64 wholePercent(double fraction);

/// The note that stands in for a bar while a size is unknown.
[[nodiscard]] QString sizeUnknownNote();

/// A status that QML hands over as its enumeration value; none outside the enumeration.
[[nodiscard]] std::optional<DownloadStatus> statusFromValue(int value);

} // namespace ProgressText
