#pragma once

#include <QtGlobal>

#include <limits>

/// Byte arithmetic that stops at the ends of the 64-bit range instead of wrapping: a count
/// read from a hostile server or tool may be anywhere in it.
namespace Saturating {

[[nodiscard]] constexpr qint64 add(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

[[nodiscard]] constexpr qint64 subtract(qint64 a, qint64 b)
{
    qint64 difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference))
        return difference;
    return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

} // namespace Saturating
