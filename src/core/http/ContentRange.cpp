#include "http/ContentRange.h"

#include <QRegularExpression>

std::optional<ContentRange> ContentRange::parse(const std::optional<QString> &header)
{
    if (!header)
        return std::nullopt;
    // Anchored to the very end: "$" alone would also accept a trailing line feed. Without
    // Unicode properties \d matches the ASCII digits only.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(bytes (\d+)-(\d+)/(\d+))")));
    const QRegularExpressionMatch match = pattern.match(*header);
    if (!match.hasMatch())
        return std::nullopt;

    bool startRead = false;
    bool endRead = false;
    bool totalRead = false;
    const ContentRange range{match.capturedView(1).toLongLong(&startRead), match.capturedView(2).toLongLong(&endRead),
                             match.capturedView(3).toLongLong(&totalRead)};
    if (!startRead || !endRead || !totalRead || range.start > range.end || range.end >= range.total)
        return std::nullopt;
    return range;
}
