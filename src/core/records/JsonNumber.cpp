#include "records/JsonNumber.h"

#include <QVariant>

#include <cmath>
#include <limits>

namespace {

/// 2^63: the first whole double beyond the 64-bit range.
constexpr double twoToThe63 = 9'223'372'036'854'775'808.0;

} // namespace

std::optional<qint64> JsonNumber::truncated(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Integer literals that fit 64 bits are kept exact; a double would round them.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = std::trunc(value.toDouble());
    if (number >= twoToThe63)
        return std::numeric_limits<qint64>::max();
    if (number < -twoToThe63)
        return std::numeric_limits<qint64>::min();
    return qint64(number);
}
