#include "http/ResponseHeaderCollector.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

#include <optional>

namespace {

/// The value of `name` in a 206 response whose header lines are `lines`, each sent as libcurl
/// hands it over.
std::optional<QByteArray> valueAfter(const QList<QByteArray> &lines, const char *name)
{
    ResponseHeaderCollector collector;
    collector.addLine("HTTP/1.1 206 Partial Content\r\n");
    for (const QByteArray &line : lines)
        collector.addLine(line);
    collector.addLine("\r\n");
    return collector.response(206, {}).headerBytes(QString::fromLatin1(name));
}

TEST(ResponseHeaderCollectorTest, NoValueKeepsALineBreakOrNul)
{
    // libcurl ends a header line only at LF. A validator goes back to the server, and after a
    // redirect to another one, so a CR left in it would start a request header of its own.
    struct Case
    {
        const char *description;
        QList<QByteArray> lines;
        QByteArray value;
    };
    const QList<Case> cases = {
        {"bare CR", {"ETag: \"a\"\rX-Injected: 1\r\n"}, "\"a\" X-Injected: 1"},
        {"NUL", {QByteArray("ETag: \"a\0b\"\r\n", 13)}, "\"a b\""},
        {"folded line with a CR", {"ETag: \"a\r\n", " b\"\rX-Injected: 1\r\n"}, "\"a b\" X-Injected: 1"},
        {"other bytes as received", {"ETag: \"caf\xE9\"\r\n"}, "\"caf\xE9\""},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.description);
        EXPECT_EQ(valueAfter(test.lines, "ETag"), test.value);
    }
}

} // namespace
