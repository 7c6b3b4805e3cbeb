/*
 * Checks ContentRange::parse against a table of headers. A well-formed "bytes start-end/total"
 * with start not above end and end below total yields its three numbers. Everything else yields
 * nothing: no header, an empty one, reversed or out-of-total ranges, a zero total, other letter
 * case, surrounding whitespace, totals past qint64, an unknown total, signs and non-ASCII digits.
 * Results are compared through fields, which turns each optional ContentRange into an optional
 * tuple of its three numbers.
 */
#include "http/ContentRange.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <limits>
#include <optional>
#include <tuple>

namespace {

// The largest total that must be accepted; a total of 9223372036854775808, one above it, must be
// refused.
constexpr qint64 largest = std::numeric_limits<qint64>::max();

std::optional<std::tuple<qint64, qint64, qint64>> fields(const std::optional<ContentRange> &range)
{
    // Two absent ranges compare equal as nullopt, so a refused header matches an expected nullopt.
    if (!range)
        return std::nullopt;
    return std::tuple{range->start, range->end, range->total};
}

struct RangeCase
{
    std::optional<QString> header;
    std::optional<ContentRange> expected;
};

TEST(ContentRangeTest, ParsesOnlyWellFormedRangesInsideTheTotal)
{
    // Leading zeros are accepted, as "007-010" shows; "bytes 0-10/10" is refused because byte 10
    // lies past a 10-byte total, and for the same reason an end equal to the largest total fails.
    const QList<RangeCase> cases = {
        {QStringLiteral("bytes 0-0/1"), ContentRange{0, 0, 1}},
        {QStringLiteral("bytes 100-199/1000"), ContentRange{100, 199, 1000}},
        {QStringLiteral("bytes 007-010/100"), ContentRange{7, 10, 100}},
        {QStringLiteral("bytes 0-0/9223372036854775807"), ContentRange{0, 0, largest}},
        {std::nullopt, std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("bytes 5-4/10"), std::nullopt},
        {QStringLiteral("bytes 0-10/10"), std::nullopt},
        {QStringLiteral("bytes 0-0/0"), std::nullopt},
        {QStringLiteral("Bytes 0-0/1"), std::nullopt},
        {QStringLiteral("bytes 0-0/1 "), std::nullopt},
        {QStringLiteral(" bytes 0-0/1"), std::nullopt},
        {QStringLiteral("bytes 0-0/1\n"), std::nullopt},
        {QStringLiteral("bytes 0-0/") + QStringLiteral("9").repeated(20), std::nullopt},
        {QStringLiteral("bytes 0-0/9223372036854775808"), std::nullopt},
        {QStringLiteral("bytes 0-9223372036854775807/9223372036854775807"), std::nullopt},
        {QStringLiteral("bytes 0-0/*"), std::nullopt},
        {QStringLiteral("bytes */0"), std::nullopt},
        {QStringLiteral("bytes -1-0/1"), std::nullopt},
        {QStringLiteral("bytes +0-0/1"), std::nullopt},
        {QStringLiteral("bytes \u0660-\u0660/\u0661"), std::nullopt},
        {QStringLiteral("bytes \uFF10-\uFF10/\uFF11"), std::nullopt},
    };
    for (const RangeCase &rangeCase : cases) {
        // The header, or "(none)" when absent, names the failing row in the test output.
        SCOPED_TRACE(rangeCase.header.value_or(QStringLiteral("(none)")).toStdString());
        EXPECT_EQ(fields(ContentRange::parse(rangeCase.header)), fields(rangeCase.expected));
    }
}

} // namespace
