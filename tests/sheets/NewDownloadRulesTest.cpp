/*
 * Tests the rule functions that NewDownloadRules provides to the new-download sheet, without
 * opening any window. The rules cover when a checked result still applies to the link field, the
 * primary button's title and enabled state, the file card's name and details, the duration and
 * video details text, and the fallback for a chosen quality. The tests are tables of cases checked
 * in a loop, with SCOPED_TRACE naming the failing case. The helpers file and readyState build the
 * RemoteFile and ready-state inputs these tables share.
 */
#include "QStringPrinter.h"
#include "NewDownloadRules.h"

#include "http/RemoteFile.h"
#include "records/VideoInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using Kind = DownloadLinkState::Kind;

namespace {

// Only the url, size and filename are set, so each case states just what the rule under test
// reads; unset size and filename stay nullopt.
RemoteFile file(const QString &url, std::optional<qint64> size = std::nullopt,
                std::optional<QString> filename = std::nullopt)
{
    RemoteFile remote;
    remote.url = QUrl(url);
    remote.size = size;
    remote.filename = std::move(filename);
    return remote;
}

DownloadLinkState readyState()
{
    return DownloadLinkState::ready(DetectedDownloadLink{file(u"https://example.com/a.zip"_s)});
}

// The result counts only when the state is ready and the field text, trimmed of spaces and line
// breaks, equals the link that was checked. Checking, failed and empty states never show a result,
// even for the same text.
TEST(NewDownloadRulesTest, AResultBelongsOnlyToTheTrimmedLinkItWasCheckedFor)
{
    struct Case
    {
        const char *name;
        DownloadLinkState state;
        QString input;
        QString link;
        bool shown;
    };
    const QString link = u"https://example.com/a.zip"_s;
    // In each case, input is the link that was checked and link is the text now in the field.
    const Case cases[] = {
        {"ready for the same text", readyState(), link, link, true},
        {"field with spaces and a line break around it", readyState(), link, u"  "_s + link + u"\n"_s, true},
        {"field edited since", readyState(), link, link + u"x"_s, false},
        {"checking", DownloadLinkState::checking(), link, link, false},
        {"failed", DownloadLinkState::failed(u"No."_s), link, link, false},
        {"empty", DownloadLinkState::empty(), link, link, false},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(NewDownloadRules::result(testCase.state, testCase.input, testCase.link).has_value(), testCase.shown);
    }
}

TEST(NewDownloadRulesTest, PrimaryButtonTitleAndEnabledState)
{
    struct Case
    {
        bool hasResult;
        Kind state;
        bool start;
        QString title;
    };
    // Without a result, every state except checking reads "Check Link", even a ready one. With a
    // result, the start flag picks "Start Download" or "Add Download".
    const Case titles[] = {
        {false, Kind::checking, true, u"Checking…"_s},  {false, Kind::empty, true, u"Check Link"_s},
        {false, Kind::failed, false, u"Check Link"_s},  {false, Kind::ready, true, u"Check Link"_s},
        {true, Kind::ready, true, u"Start Download"_s}, {true, Kind::ready, false, u"Add Download"_s},
    };
    for (const Case &testCase : titles)
        EXPECT_EQ(NewDownloadRules::primaryTitle(testCase.hasResult, testCase.state, testCase.start), testCase.title);

    struct Enabled
    {
        Kind state;
        QString link;
        bool enabled;
    };
    // A failed check can be retried only for one complete HTTP or HTTPS link. A trimmed link with
    // an upper-case scheme passes; ftp, a user part or two links in one field do not. Checking and
    // empty are never enabled.
    const Enabled rules[] = {
        {Kind::ready, u"https://example.com/a"_s, true},
        {Kind::failed, u" HTTP://example.com/a \n"_s, true},
        {Kind::checking, u"https://example.com/a"_s, false},
        {Kind::empty, u""_s, false},
        {Kind::failed, u"ftp://example.com/a"_s, false},
        {Kind::failed, u"https://user@example.com/a"_s, false},
        {Kind::failed, u"https://a.com/x https://b.com/y"_s, false},
    };
    for (const Enabled &testCase : rules) {
        SCOPED_TRACE(testCase.link.toStdString());
        EXPECT_EQ(NewDownloadRules::primaryEnabled(testCase.state, testCase.link), testCase.enabled);
    }
}

TEST(NewDownloadRulesTest, FileCardNameAndDetails)
{
    struct Case
    {
        RemoteFile file;
        QString name;
        QString details;
    };
    // The Content-Disposition filename wins over the path. Otherwise the last path segment is
    // decoded, a trailing slash falls back to the folder name, and a bare host gets a fixed
    // sentence. For sizes, 2,500,000 gives "2.5 MB", 999 gives "999 bytes" and 0 gives "Zero KB".
    // An unknown size leaves only the host.
    const Case cases[] = {
        {file(u"https://example.com/files/report.pdf"_s, 2'500'000, u"Quarterly.pdf"_s), u"Quarterly.pdf"_s,
         u"2.5 MB · example.com"_s},
        {file(u"https://example.com/files/report%20final.pdf"_s), u"report final.pdf"_s, u"example.com"_s},
        {file(u"https://example.com/files/"_s, 999), u"files"_s, u"999 bytes · example.com"_s},
        {file(u"https://example.com"_s, 0), u"File ready to download"_s, u"Zero KB · example.com"_s},
        // Shown as it will be saved: the right-to-left override becomes "_".
        {file(u"https://example.com/%E2%80%AEfdp.exe"_s), u"_fdp.exe"_s, u"example.com"_s},
        {file(u"https://example.com/get"_s, std::nullopt, u"\u202Efdp.exe"_s), u"_fdp.exe"_s, u"example.com"_s},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.file.url.toString().toStdString());
        EXPECT_EQ(NewDownloadRules::fileName(testCase.file), testCase.name);
        EXPECT_EQ(NewDownloadRules::fileDetails(testCase.file), testCase.details);
    }
}

TEST(NewDownloadRulesTest, DurationTextCountsWholeMinutesAndTwoDigitSeconds)
{
    struct Case
    {
        double seconds;
        std::optional<QString> text;
    };
    // Seconds are cut, not rounded: 59.9 gives 0:59 and 212.5 gives 3 minutes 32, "3:32". Minutes
    // never roll into hours, so 3725 gives 62:05. Negative, NaN, infinite and huge values such as
    // 1e300 give no text at all.
    const Case cases[] = {
        {0, u"0:00"_s},
        {59.9, u"0:59"_s},
        {60, u"1:00"_s},
        {212.5, u"3:32"_s},
        {3600, u"60:00"_s},
        {3725, u"62:05"_s},
        {-1, std::nullopt},
        {std::nan(""), std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {1e300, std::nullopt},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.seconds);
        EXPECT_EQ(NewDownloadRules::durationText(testCase.seconds), testCase.text);
    }
}

TEST(NewDownloadRulesTest, VideoDetailsJoinWhatIsKnown)
{
    struct Case
    {
        std::optional<QString> uploader;
        std::optional<double> duration;
        QString details;
    };
    // Uploader and duration text are joined with " · ", and a missing part is dropped with its
    // separator. When both are missing, the result is an empty string.
    const Case cases[] = {
        {u"Ada"_s, 125.0, u"Ada · 2:05"_s},
        {u"Ada"_s, std::nullopt, u"Ada"_s},
        {std::nullopt, 59.9, u"0:59"_s},
        {std::nullopt, std::nullopt, u""_s},
    };
    for (const Case &testCase : cases) {
        VideoInfo video;
        video.uploader = testCase.uploader;
        video.duration = testCase.duration;
        EXPECT_EQ(NewDownloadRules::videoDetails(video), testCase.details);
    }
}

// A quality id found in the list is returned as listed. An id the video does not offer, here
// size-1080, falls back to VideoQuality::best().
TEST(NewDownloadRulesTest, TheChosenQualityFallsBackToBest)
{
    VideoInfo video;
    VideoQuality small{u"size-360"_s, u"360p"_s, 360, std::nullopt};
    video.qualities = {VideoQuality::best(), small};
    EXPECT_EQ(NewDownloadRules::chosenQuality(video, u"size-360"_s), small);
    EXPECT_EQ(NewDownloadRules::chosenQuality(video, u"size-1080"_s), VideoQuality::best());
}

} // namespace
