#pragma once

#include <QJsonValue>
#include <QtGlobal>

#include <optional>

/// Whole numbers read from the loosely typed JSON that yt-dlp prints.
namespace JsonNumber {

/// A JSON number as a 64-bit integer: the fraction dropped, a value beyond the 64-bit range
/// held to its nearest end. None for every other kind of value.
[[nodiscard]] std::optional<qint64> truncated(const QJsonValue &value);

} // namespace JsonNumber
