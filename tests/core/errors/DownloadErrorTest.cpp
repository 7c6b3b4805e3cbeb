/*
 * Checks DownloadError's factory functions in three ways. It checks the user-facing sentence each
 * kind gives through both description and what. It checks the kind and payload each error keeps.
 * It checks that equality compares the kind together with the payload.
 */
#include "errors/DownloadError.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <cstring>

namespace {

// Pairs an error with the exact sentence that both description and what must give.
struct SentenceCase
{
    DownloadError error;
    const char *sentence;
};

TEST(DownloadErrorTest, DescribesEachFailureWithItsSentence)
{
    const QList<SentenceCase> cases = {
        {DownloadError::http(404),
         "The server returned HTTP 404. The link may require a browser login or may have expired."},
        {DownloadError::http(1000000),
         "The server returned HTTP 1000000. The link may require a browser login or may have expired."},
        {DownloadError::disk(QStringLiteral("Cannot write to the selected folder.")),
         "Could not save the file: Cannot write to the selected folder."},
        {DownloadError::invalidURL(), "Enter a complete http:// or https:// download link."},
        {DownloadError::invalidRange(),
         "The server did not honor the requested file range. Retry with a fresh download."},
        {DownloadError::changedResource(),
         "The file changed on the server during download. Retry to download the new version."},
        {DownloadError::truncated(), "The connection ended before the complete file arrived."},
        {DownloadError::encodedResponse(),
         "The server returned an encoded response that cannot be safely split into parts."},
    };
    for (const SentenceCase &sentenceCase : cases) {
        // what returns a C string, compared by content with EXPECT_STREQ, while description's
        // QString is converted to std::string first.
        EXPECT_EQ(sentenceCase.error.description().toStdString(), sentenceCase.sentence);
        EXPECT_STREQ(sentenceCase.error.what(), sentenceCase.sentence);
    }
}

TEST(DownloadErrorTest, KeepsItsKindAndPayload)
{
    // Only each kind's own payload accessor is read: statusCode for http and text for disk.
    EXPECT_EQ(DownloadError::http(416).kind(), DownloadError::Kind::http);
    EXPECT_EQ(DownloadError::http(416).statusCode(), 416);
    EXPECT_EQ(DownloadError::disk(QStringLiteral("full")).kind(), DownloadError::Kind::disk);
    EXPECT_EQ(DownloadError::disk(QStringLiteral("full")).text(), QStringLiteral("full"));
    EXPECT_EQ(DownloadError::truncated().kind(), DownloadError::Kind::truncated);
}

TEST(DownloadErrorTest, EqualsByKindAndPayload)
{
    EXPECT_TRUE(DownloadError::http(404) == DownloadError::http(404));
    EXPECT_FALSE(DownloadError::http(404) == DownloadError::http(500));
    EXPECT_TRUE(DownloadError::disk(QStringLiteral("a")) == DownloadError::disk(QStringLiteral("a")));
    EXPECT_FALSE(DownloadError::disk(QStringLiteral("a")) == DownloadError::disk(QStringLiteral("b")));
    // Two payload-free errors of different kinds are unequal.
    EXPECT_FALSE(DownloadError::truncated() == DownloadError::changedResource());
}

} // namespace
