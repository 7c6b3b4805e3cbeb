/*
 * Checks how RemoteFile reads a hand-built HttpResponse, with no network involved. fromResponse
 * accepts only a usable answer to the first-byte probe. It tests the status, then the URL, then
 * Content-Encoding, then Content-Range, and throws the DownloadError of the first step that fails.
 * fromPlainResponse takes a 200 as served and decides whether the transport decodes it. validator
 * and canResume decide from ETag, Last-Modified, size and range support whether a stored
 * DownloadItem may continue. HttpResponse::retryAfter and statusError cover a busy server's
 * Retry-After.
 */
#include "http/RemoteFile.h"

#include "errors/DownloadError.h"
#include "records/DownloadItem.h"
#include "http/HttpResponse.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <string>

namespace {

// Every built response carries this URL unless withoutUrl clears it.
const QUrl fileUrl(QStringLiteral("https://files.example/archive.bin"));

HttpResponse response(qint64 statusCode, const QList<HttpResponse::HeaderField> &headers = {},
                      qint64 expectedContentLength = -1)
{
    // An expectedContentLength of -1 means no announced length: a 200 with it gives no size.
    return HttpResponse{statusCode, headers, fileUrl, expectedContentLength};
}

std::optional<std::string> readable(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return text->toStdString();
}

/// The sentence of the error that reading the response throws, or none when it is accepted.
std::optional<std::string> failureOf(const HttpResponse &response)
{
    // Any error other than a DownloadError propagates and fails the test.
    try {
        std::ignore = RemoteFile::fromResponse(response);
        return std::nullopt;
    } catch (const DownloadError &error) {
        // Returning the sentence lets a mismatch print both errors as text.
        return error.description().toStdString();
    }
}

std::string sentence(const DownloadError &error)
{
    return error.description().toStdString();
}

struct AcceptedCase
{
    const char *description;
    HttpResponse response;
    std::optional<qint64> size;
    bool ranges;
};

TEST(RemoteFileTest, ReadsSizeAndRangeSupport)
{
    const QList<AcceptedCase> cases = {
        {"empty file", response(416, {{"Content-Range", "bytes */0"}}), 0, false},
        {"partial answer", response(206, {{"Content-Range", "bytes 0-0/1048576"}}, 1), 1048576, true},
        {"header names in any case", response(206, {{"content-range", "bytes 0-0/10"}}), 10, true},
        {"full answer without length", response(200), std::nullopt, false},
        {"full answer of nothing", response(200, {}, 0), 0, false},
        {"full answer claiming ranges", response(200, {{"Accept-Ranges", "bytes"}}, 1234), 1234, false},
        {"identity in any case", response(206, {{"Content-Range", "bytes 0-0/5"}, {"Content-Encoding", "Identity"}}), 5,
         true},
        {"empty file in identity", response(416, {{"Content-Range", "bytes */0"}, {"Content-Encoding", "IDENTITY"}}), 0,
         false},
    };
    for (const AcceptedCase &acceptedCase : cases) {
        SCOPED_TRACE(acceptedCase.description);
        const RemoteFile remote = RemoteFile::fromResponse(acceptedCase.response);
        EXPECT_EQ(remote.size, acceptedCase.size);
        EXPECT_EQ(remote.ranges, acceptedCase.ranges);
    }
}

struct RefusedCase
{
    const char *description;
    HttpResponse response;
    DownloadError error;
};

HttpResponse withoutUrl(HttpResponse response)
{
    // An empty QUrl stands for a response whose final address is lost.
    response.url = QUrl();
    return response;
}

TEST(RemoteFileTest, RefusesUnusableResponsesAtTheFirstFailingStep)
{
    // Statuses other than 200, 206 and an empty file's 416 are refused as http(status). The
    // encoding must be identity, with no trailing space and no second Content-Encoding field. The
    // range must be exactly "bytes 0-0" with a known total. The mixed cases fix the order: status
    // before URL, URL before encoding, and encoding before range.
    const QList<RefusedCase> cases = {
        {"416 for a non-empty file", response(416, {{"Content-Range", "bytes */10"}}), DownloadError::http(416)},
        {"416 without range", response(416), DownloadError::http(416)},
        {"redirect", response(302), DownloadError::http(302)},
        {"not found", response(404), DownloadError::http(404)},
        {"no content", response(204), DownloadError::http(204)},
        {"no URL", withoutUrl(response(200)), DownloadError::invalidURL()},
        {"gzip", response(206, {{"Content-Range", "bytes 0-0/5"}, {"Content-Encoding", "gzip"}}),
         DownloadError::encodedResponse()},
        {"identity followed by a space", response(200, {{"Content-Encoding", "identity "}}),
         DownloadError::encodedResponse()},
        {"encoded empty file", response(416, {{"Content-Range", "bytes */0"}, {"Content-Encoding", "br"}}),
         DownloadError::encodedResponse()},
        {"unknown total", response(206, {{"Content-Range", "bytes 0-0/*"}}), DownloadError::invalidRange()},
        {"two bytes", response(206, {{"Content-Range", "bytes 0-1/100"}}), DownloadError::invalidRange()},
        {"not from the start", response(206, {{"Content-Range", "bytes 1-1/100"}}), DownloadError::invalidRange()},
        {"partial without range", response(206), DownloadError::invalidRange()},
        {"bad status before missing URL and encoding", withoutUrl(response(404, {{"Content-Encoding", "gzip"}})),
         DownloadError::http(404)},
        {"missing URL before encoding", withoutUrl(response(200, {{"Content-Encoding", "gzip"}})),
         DownloadError::invalidURL()},
        {"encoding before range", response(206, {{"Content-Encoding", "gzip"}}), DownloadError::encodedResponse()},
        {"second encoding behind identity",
         response(200, {{"Content-Encoding", "identity"}, {"content-encoding", "gzip"}}),
         DownloadError::encodedResponse()},
    };
    for (const RefusedCase &refusedCase : cases) {
        SCOPED_TRACE(refusedCase.description);
        EXPECT_EQ(failureOf(refusedCase.response), sentence(refusedCase.error));
    }
}

TEST(RemoteFileTest, KeepsValidatorsAndNameAsReceived)
{
    // Two ETag fields in different letter cases count as one repeated field. The disposition name
    // carries "../" to show that the path part does not survive.
    const RemoteFile remote =
        RemoteFile::fromResponse(response(200,
                                          {{"etag", "W/\"v1\""},
                                           {"ETag", "\"v2\""},
                                           {"LAST-MODIFIED", "Wed, 21 Oct 2015 07:28:00 GMT"},
                                           {"Content-Disposition", "attachment; filename=\"../report.pdf\""}},
                                          10));
    EXPECT_EQ(remote.url, fileUrl);
    // A repeated field reads as its values joined, as HTTP defines.
    EXPECT_EQ(readable(remote.etag), "W/\"v1\", \"v2\"");
    EXPECT_EQ(readable(remote.lastModified), "Wed, 21 Oct 2015 07:28:00 GMT");
    // The expected name shows the slash replaced and a prefix added, so the stored name cannot
    // leave the download folder.
    EXPECT_EQ(readable(remote.filename), "download.._report.pdf");

    // A response without these headers leaves all three optional values empty rather than empty
    // strings.
    const RemoteFile bare = RemoteFile::fromResponse(response(200));
    EXPECT_EQ(bare.etag, std::nullopt);
    EXPECT_EQ(bare.lastModified, std::nullopt);
    EXPECT_EQ(bare.filename, std::nullopt);
}

struct ValidatorCase
{
    std::optional<QString> etag;
    std::optional<QString> lastModified;
    std::optional<QString> validator;
};

TEST(RemoteFileTest, ValidatesWithStrongETagElseLastModified)
{
    const QString date = QStringLiteral("Wed, 21 Oct 2015 07:28:00 GMT");
    // A strong ETag wins over a date. A weak one ("W/" or "w/") is passed over for the
    // Last-Modified value, and with no date there is no validator.
    const QList<ValidatorCase> cases = {
        {QStringLiteral("\"abc\""), date, QStringLiteral("\"abc\"")},
        {QStringLiteral("\"abc\""), std::nullopt, QStringLiteral("\"abc\"")},
        {QStringLiteral("W/\"abc\""), date, date},
        {QStringLiteral("w/\"abc\""), std::nullopt, std::nullopt},
        {std::nullopt, date, date},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const ValidatorCase &validatorCase : cases) {
        SCOPED_TRACE(validatorCase.etag.value_or(QStringLiteral("(no ETag)")).toStdString());
        RemoteFile remote;
        remote.etag = validatorCase.etag;
        remote.lastModified = validatorCase.lastModified;
        EXPECT_EQ(readable(remote.validator()), readable(validatorCase.validator));
    }
}

TEST(RemoteFileTest, TellsStrongFromWeakETags)
{
    EXPECT_TRUE(RemoteFile::isStrongETag(QStringLiteral("\"abc\"")));
    // Only "W/" or "w/" marks a weak tag: "W" without the slash is still strong.
    EXPECT_TRUE(RemoteFile::isStrongETag(QStringLiteral("W\"abc\"")));
    EXPECT_FALSE(RemoteFile::isStrongETag(QStringLiteral("W/\"abc\"")));
    EXPECT_FALSE(RemoteFile::isStrongETag(QStringLiteral("w/\"abc\"")));
}

/// The server-side and item-side facts the resume test compares.
struct Facts
{
    // The defaults describe a resumable 100-byte download; each case overrides only the facts it
    // tests.
    bool ranges = true;
    std::optional<qint64> size = 100;
    std::optional<QString> etag;
    std::optional<QString> lastModified;
};

struct ResumeCase
{
    const char *description;
    Facts item;
    Facts remote;
    bool expected;
    // Defaults to true because resuming needs segments; the last case turns it off.
    bool itemHasSegments = true;
};

DownloadItem itemWith(const Facts &facts, bool hasSegments)
{
    DownloadItem item;
    item.supportsRanges = facts.ranges;
    item.totalBytes = facts.size;
    item.etag = facts.etag;
    item.lastModified = facts.lastModified;
    if (hasSegments)
        item.segments = {DownloadSegment{0, 0, 49}, DownloadSegment{1, 50, 99}};
    return item;
}

RemoteFile remoteWith(const Facts &facts)
{
    RemoteFile remote;
    remote.url = fileUrl;
    remote.ranges = facts.ranges;
    remote.size = facts.size;
    remote.etag = facts.etag;
    remote.lastModified = facts.lastModified;
    return remote;
}

TEST(RemoteFileTest, ResumesOnlyTheSameVersionWithRanges)
{
    const QString strong = QStringLiteral("\"v1\"");
    const QString weak = QStringLiteral("W/\"v1\"");
    const QString monday = QStringLiteral("Mon, 05 Jan 2026 10:00:00 GMT");
    const QString tuesday = QStringLiteral("Tue, 06 Jan 2026 10:00:00 GMT");
    // A strong ETag must match exactly, letter case included, and then the dates may differ. A
    // weak ETag needs the same tag and the same date, and fails with no dates. Without ETags the
    // same date is needed, and an ETag appearing or a date vanishing refuses. Both sides must
    // support ranges, the size must match, and the item must have segments.
    const QList<ResumeCase> cases = {
        {"same strong ETag, other date", {true, 100, strong, monday}, {true, 100, strong, tuesday}, true},
        {"same strong ETag, no dates", {true, 100, strong, {}}, {true, 100, strong, {}}, true},
        {"other strong ETag", {true, 100, strong, monday}, {true, 100, QStringLiteral("\"v2\""), monday}, false},
        {"strong ETag in other case", {true, 100, strong, {}}, {true, 100, QStringLiteral("\"V1\""), {}}, false},
        {"strong ETag gone, same date", {true, 100, strong, monday}, {true, 100, {}, monday}, false},
        {"same weak ETag and date", {true, 100, weak, monday}, {true, 100, weak, monday}, true},
        {"weak ETag gone, same date", {true, 100, weak, monday}, {true, 100, {}, monday}, false},
        {"same weak ETag, other date", {true, 100, weak, monday}, {true, 100, weak, tuesday}, false},
        {"same weak ETag, no dates", {true, 100, weak, {}}, {true, 100, weak, {}}, false},
        {"same date, no ETags", {true, 100, {}, monday}, {true, 100, {}, monday}, true},
        {"ETag appeared", {true, 100, {}, monday}, {true, 100, strong, monday}, false},
        {"date gone", {true, 100, {}, monday}, {true, 100, {}, {}}, false},
        {"no validators at all", {true, 100, {}, {}}, {true, 100, {}, {}}, false},
        {"server stopped serving ranges", {true, 100, strong, {}}, {false, 100, strong, {}}, false},
        {"item fetched without ranges", {false, 100, strong, {}}, {true, 100, strong, {}}, false},
        {"size changed", {true, 100, strong, {}}, {true, 101, strong, {}}, false},
        {"no segments", {true, 100, strong, {}}, {true, 100, strong, {}}, false, false},
    };
    for (const ResumeCase &resumeCase : cases) {
        SCOPED_TRACE(resumeCase.description);
        const DownloadItem item = itemWith(resumeCase.item, resumeCase.itemHasSegments);
        EXPECT_EQ(remoteWith(resumeCase.remote).canResume(item), resumeCase.expected);
    }
}

TEST(RemoteFileTest, APlainAnswerIsTakenAsServed)
{
    // A gzip Content-Encoding with a gzip Content-Type is kept as served: the size stays the
    // announced 2048 and there are no ranges.
    const RemoteFile remote = RemoteFile::fromPlainResponse(
        response(200, {{"Content-Encoding", "gzip"}, {"Content-Type", "application/gzip"}, {"ETag", "\"v1\""}}, 2048));
    EXPECT_TRUE(remote.asServed);
    EXPECT_EQ(remote.size, 2048);
    EXPECT_FALSE(remote.ranges);
    EXPECT_EQ(readable(remote.etag), "\"v1\"");
    // A range probe's answer through fromResponse is never marked asServed.
    EXPECT_FALSE(RemoteFile::fromResponse(response(206, {{"Content-Range", "bytes 0-0/9"}}, 1)).asServed);

    // fromPlainResponse accepts only a 200: even a 206 or an empty file's 416, which fromResponse
    // accepts, are refused, and so is a missing URL.
    const QList<std::pair<HttpResponse, DownloadError>> refused = {
        {response(206, {{"Content-Range", "bytes 0-0/9"}}, 1), DownloadError::http(206)},
        {response(416, {{"Content-Range", "bytes */0"}}), DownloadError::http(416)},
        {HttpResponse{200, {}, QUrl(), 5}, DownloadError::invalidURL()},
    };
    for (const auto &[answer, error] : refused) {
        try {
            std::ignore = RemoteFile::fromPlainResponse(answer);
            ADD_FAILURE() << "accepted status " << answer.statusCode;
        } catch (const DownloadError &thrown) {
            // DownloadError's own equality is used here, not only the sentence.
            EXPECT_EQ(thrown, error);
        }
    }
}

TEST(RemoteFileTest, APlainAnswerIsDecodedUnlessTheFileIsCompressedItself)
{
    struct DecodeCase
    {
        const char *description;
        QUrl url;
        QList<HttpResponse::HeaderField> headers;
        bool decodes;
    };
    const QUrl text(QStringLiteral("https://files.example/notes.txt"));
    const QUrl archive(QStringLiteral("https://files.example/backup.TAR.GZ"));
    // gzip and deflate decode, whatever their letter case, unless something marks the file as
    // compressed itself: a ".TAR.GZ" path (letter case ignored), an application/x-gzip type, or a
    // ".zip" name in Content-Disposition. An encoding the transport cannot undo and no encoding at
    // all are both kept as served.
    const QList<DecodeCase> cases = {
        {"text in gzip", text, {{"Content-Encoding", "gzip"}, {"Content-Type", "text/plain"}}, true},
        {"deflate", text, {{"Content-Encoding", "Deflate"}}, true},
        {"archive by its name", archive, {{"Content-Encoding", "gzip"}}, false},
        {"archive by its type", text, {{"Content-Encoding", "gzip"}, {"Content-Type", "application/x-gzip"}}, false},
        {"archive by its suggested name",
         text,
         {{"Content-Encoding", "gzip"}, {"Content-Disposition", "attachment; filename=data.zip"}},
         false},
        {"an encoding the transport cannot undo", text, {{"Content-Encoding", "compress"}}, false},
        {"no encoding", text, {}, false},
    };
    for (const DecodeCase &decodeCase : cases) {
        SCOPED_TRACE(decodeCase.description);
        const RemoteFile remote =
            RemoteFile::fromPlainResponse(HttpResponse{200, decodeCase.headers, decodeCase.url, 4096});
        EXPECT_EQ(remote.decodes, decodeCase.decodes);
        // The decoded size is unknown; the length on the wire is still held to its announcement.
        EXPECT_EQ(remote.size, decodeCase.decodes ? std::nullopt : std::optional<qint64>(4096));
    }
}

TEST(RemoteFileTest, ABusyServerTellsHowLongToWait)
{
    // A fixed UTC instant, so date-valued Retry-After values turn into exact seconds.
    const QDateTime now(QDate(2026, 1, 5), QTime(10, 0), Qt::UTC);
    struct WaitCase
    {
        const char *description;
        QList<HttpResponse::HeaderField> headers;
        std::optional<std::chrono::seconds> wait;
    };
    // Plain seconds are trimmed of spaces, so " 120 " gives 120 s. A date 90 s after `now`, in any
    // of the three HTTP date forms, gives 90 s. A date already past gives 0 rather than a negative
    // wait. A negative number or a word gives no wait.
    const QList<WaitCase> cases = {
        {"seconds", {{"Retry-After", "5"}}, std::chrono::seconds(5)},
        {"seconds with spaces", {{"Retry-After", " 120 "}}, std::chrono::seconds(120)},
        {"preferred date", {{"Retry-After", "Mon, 05 Jan 2026 10:01:30 GMT"}}, std::chrono::seconds(90)},
        {"obsolete date", {{"Retry-After", "Monday, 05-Jan-26 10:00:10 GMT"}}, std::chrono::seconds(10)},
        {"asctime date", {{"Retry-After", "Mon Jan  5 10:00:20 2026"}}, std::chrono::seconds(20)},
        {"date gone by", {{"Retry-After", "Mon, 05 Jan 2026 09:00:00 GMT"}}, std::chrono::seconds(0)},
        {"negative", {{"Retry-After", "-5"}}, std::nullopt},
        {"words", {{"Retry-After", "soon"}}, std::nullopt},
        {"none", {}, std::nullopt},
    };
    for (const WaitCase &waitCase : cases) {
        SCOPED_TRACE(waitCase.description);
        EXPECT_EQ(response(503, waitCase.headers).retryAfter(now), waitCase.wait);
    }
    // Only a busy server's wait travels with its error; the sentence stays the status's.
    const QList<HttpResponse::HeaderField> inFiveSeconds = {{"Retry-After", "5"}};
    // Only 429 and 503 carry the Retry-After wait on the error; a 500 with the same header carries
    // none.
    EXPECT_EQ(response(429, inFiveSeconds).statusError().retryAfter(), std::chrono::seconds(5));
    EXPECT_EQ(response(503, inFiveSeconds).statusError().retryAfter(), std::chrono::seconds(5));
    EXPECT_EQ(response(500, inFiveSeconds).statusError().retryAfter(), std::nullopt);
    EXPECT_EQ(response(503, inFiveSeconds).statusError().description(), DownloadError::http(503).description());
}

} // namespace
