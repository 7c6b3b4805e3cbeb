#include "records/SavedForm.h"

#include <cmath>

namespace {

/// 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch: the reference date of the file format.
constexpr qint64 referenceMSecs = 978'307'200'000;
/// About 285,000 years either way: far beyond any real date, well inside exact doubles and qint64.
constexpr double largestOffsetMSecs = 9.0e15;

} // namespace

namespace SavedForm {

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

double dateSeconds(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch() - referenceMSecs) / 1000.0;
}

std::optional<QDateTime> dateFromSeconds(double seconds)
{
    const double offset = seconds * 1000.0;
    if (!std::isfinite(offset) || std::fabs(offset) > largestOffsetMSecs)
        return std::nullopt;
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(referenceMSecs + std::llround(offset), Qt::UTC);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace SavedForm
