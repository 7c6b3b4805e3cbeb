#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

/// How identifiers, links and dates appear in saved data and in the data folder's names.
namespace SavedForm {

/// Upper-case, hyphenated, without braces: 36 characters.
[[nodiscard]] QString uuidText(const QUuid &id);
/// Seconds, with fraction, since 2001-01-01 00:00:00 UTC.
[[nodiscard]] double dateSeconds(const QDateTime &date);
/// The inverse of dateSeconds, to the millisecond; none beyond the dates a QDateTime holds.
[[nodiscard]] std::optional<QDateTime> dateFromSeconds(double seconds);

} // namespace SavedForm
