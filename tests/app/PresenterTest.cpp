// The rules the window shows, as tables: filters, the visible-items rule, the row's texts,
// tones, buttons and menu, the summary's figures and the empty states.
#include "DownloadFilter.h"
#include "DownloadRowPresenter.h"
#include "EmptyState.h"
#include "LibrarySummary.h"
#include "VisibleItems.h"
#include "AppShell.h"

#include <QSignalSpy>
#include <gmock/gmock.h>

namespace {

// Builds an entry saved under /tmp/ and then overwrites its status, so any status can be tested
// without running a transfer. With no saved path set, its save path is the folder plus the name,
// for example /tmp/a.bin.
DownloadItem item(const QString &link, const QString &name, DownloadStatus status)
{
    DownloadItem made = DownloadItem::create(QUrl(link), name, QUrl::fromLocalFile(u"/tmp/"_qs), true);
    made.status = status;
    return made;
}

// Appends `count` segments of the form {index, index * 10, index * 10 + 9}; for example, segment 2
// is {2, 20, 29}. Only the number of segments matters to the tests that use this.
DownloadItem withSegments(DownloadItem made, int count)
{
    for (int index = 0; index < count; ++index)
        made.segments.append({index, index * 10, index * 10 + 9});
    return made;
}

// A YouTube video entry named Clip.mp4 at best quality. `output` picks MP4 or M4A, and `message`
// is an optional text that some stages show.
DownloadItem video(DownloadStatus status, VideoOutput output, std::optional<QString> message = {})
{
    DownloadItem made = item(u"https://www.youtube.com/watch?v=a"_qs, u"Clip.mp4"_qs, status);
    made.video =
        VideoDownload{u"a"_qs, u"Clip"_qs, VideoPlatform::youtube, std::nullopt, 10, VideoQuality::best(), output};
    made.message = message;
    return made;
}

TEST(DownloadFilterTest, EachFilterIncludesItsStatuses)
{
    using S = DownloadStatus;
    // The all filter lists all seven statuses. The active filter covers connecting, downloading
    // and assembling; every other filter covers exactly one status.
    const std::vector<std::pair<DownloadFilter, std::vector<S>>> cases{
        {DownloadFilter::all,
         {S::queued, S::connecting, S::downloading, S::assembling, S::paused, S::completed, S::failed}},
        {DownloadFilter::active, {S::connecting, S::downloading, S::assembling}},
        {DownloadFilter::queued, {S::queued}},
        {DownloadFilter::completed, {S::completed}},
        {DownloadFilter::paused, {S::paused}},
        {DownloadFilter::failed, {S::failed}},
    };
    for (const auto &[filter, included] : cases) {
        for (const DownloadStatus status : DownloadStatus::allCases) {
            // A status is expected to pass a filter exactly when it appears in that filter's list.
            // Every filter is therefore checked against every status, both ways.
            const bool expected = std::find(included.cbegin(), included.cend(), status) != included.cend();
            EXPECT_EQ(filter.includes(item(u"http://h/f"_qs, u"f"_qs, status)), expected)
                << filter.rawValue().toStdString() << " / " << status.rawValue().toStdString();
        }
    }
}

TEST(DownloadFilterTest, TitlesSymbolsAndRawValues)
{
    const std::vector<std::tuple<DownloadFilter, QString, QString, QString>> cases{
        {DownloadFilter::all, u"all"_qs, u"All downloads"_qs, u"tray.full"_qs},
        {DownloadFilter::active, u"active"_qs, u"Downloading"_qs, u"arrow.down.circle"_qs},
        {DownloadFilter::queued, u"queued"_qs, u"Queued"_qs, u"clock"_qs},
        {DownloadFilter::completed, u"completed"_qs, u"Completed"_qs, u"checkmark.circle"_qs},
        {DownloadFilter::paused, u"paused"_qs, u"Paused"_qs, u"pause.circle"_qs},
        {DownloadFilter::failed, u"failed"_qs, u"Failed"_qs, u"exclamationmark.circle"_qs},
    };
    // The table must follow `allCases` in the same order and have the same length, so a filter
    // added without a row here fails.
    ASSERT_EQ(DownloadFilter::allCases.size(), cases.size());
    for (std::size_t at = 0; at < cases.size(); ++at) {
        const auto &[filter, raw, title, symbol] = cases.at(at);
        EXPECT_EQ(DownloadFilter::allCases.at(at), filter);
        EXPECT_EQ(filter.rawValue(), raw);
        EXPECT_EQ(filter.title(), title);
        EXPECT_EQ(filter.symbol(), symbol);
        // Each raw value must round-trip back to its own filter.
        EXPECT_EQ(DownloadFilter::fromRawValue(raw), filter);
    }
    // Raw-value lookup is case-sensitive, and a filter's title is not accepted as its raw value.
    EXPECT_EQ(DownloadFilter::fromRawValue(u"Paused"), std::nullopt);
    EXPECT_EQ(DownloadFilter::fromRawValue(u"All downloads"), std::nullopt);
}

TEST(VisibleItemsTest, SearchMatchesNameOrHostIgnoringCaseButNotDiacritics)
{
    const DownloadItem report =
        item(u"https://Files.Example.com/path/query-word?q=secret"_qs, u"résumé final.pdf"_qs, DownloadStatus::paused);
    DownloadItem hostless = item(u"https://h/x"_qs, u"Notes.txt"_qs, DownloadStatus::completed);
    // A file URL has no host, so only the name "Notes.txt" can match a search.
    hostless.source = QUrl(u"file:///tmp/Notes.txt"_qs);
    const struct
    {
        // Held by reference; `report` and `hostless` live in the same scope as the table, so the
        // references stay valid for the loop.
        const DownloadItem &item;
        DownloadFilter filter;
        QString search;
        bool kept;
    } cases[] = {
        {report, DownloadFilter::all, u""_qs, true},
        {report, DownloadFilter::paused, u""_qs, true},
        {report, DownloadFilter::completed, u""_qs, false},
        {report, DownloadFilter::all, u"RÉSUMÉ"_qs, true},
        {report, DownloadFilter::all, u"resume"_qs, false},
        {report, DownloadFilter::all, u"example.COM"_qs, true},
        {report, DownloadFilter::all, u"query-word"_qs, false},
        {report, DownloadFilter::all, u"secret"_qs, false},
        {report, DownloadFilter::all, u"https"_qs, false},
        {report, DownloadFilter::all, u" "_qs, true},
        {report, DownloadFilter::all, u"  "_qs, false},
        {report, DownloadFilter::failed, u"résumé"_qs, false},
        {hostless, DownloadFilter::all, u"notes"_qs, true},
        {hostless, DownloadFilter::all, u"tmp"_qs, false},
        {hostless, DownloadFilter::all, u" "_qs, false},
    };
    for (const auto &entry : cases) {
        // English is fixed here so that case folding does not depend on the machine's locale.
        EXPECT_EQ(VisibleItems::keeps(entry.item, entry.filter, entry.search, QLocale(QLocale::English)), entry.kept)
            << entry.item.filename.toStdString() << " / '" << entry.search.toStdString() << "'";
    }
}

TEST(VisibleItemsTest, ContainmentFollowsTheLocale)
{
    const QLocale turkish(QLocale::Turkish);
    // In Turkish, dotted capital İ lowers to a plain i, so "istanbul" is found.
    EXPECT_TRUE(VisibleItems::contains(u"İSTANBUL.zip"_qs, u"istanbul"_qs, turkish));
    EXPECT_TRUE(VisibleItems::contains(u"DIR.zip"_qs, u"dır"_qs, turkish))
        << "plain ASCII in a language with a dotless i";
    EXPECT_FALSE(VisibleItems::contains(u"DIR.zip"_qs, u"dir"_qs, QLocale(QLocale::Azerbaijani)));
    EXPECT_TRUE(VisibleItems::contains(u"DIR.zip"_qs, u"dir"_qs, QLocale(QLocale::English)));
    // Either form of the German sharp s is accepted, since the test only asks that one of the two
    // comparisons succeeds.
    EXPECT_TRUE(VisibleItems::contains(u"Straße.txt"_qs, u"STRASSE"_qs, QLocale(QLocale::German))
                || VisibleItems::contains(u"Straße.txt"_qs, u"straße"_qs, QLocale(QLocale::German)));
    // Accents are kept distinct, so "cafe" does not find "café".
    EXPECT_FALSE(VisibleItems::contains(u"café.txt"_qs, u"cafe"_qs, QLocale(QLocale::French)));
}

// Each row gives the tone, the stage line, the primary button's title and symbol, and the context
// menu for one status. Paused and failed share the title "Resume big.iso", but failed uses a retry
// arrow. A completed row has an empty stage and offers Show in Folder. Every menu has a "-" entry
// between copying the link and removing the entry.
TEST(DownloadRowPresenterTest, StatusDecidesToneStageButtonsAndMenu)
{
    using S = DownloadStatus;
    using T = DownloadRowPresenter::Tone;
    const QString name = u"big.iso"_qs;
    const struct
    {
        DownloadItem item;
        DownloadRowPresenter::Tone tone;
        QString stage;
        QString primaryTitle;
        QString primarySymbol;
        QStringList menu;
    } cases[] = {
        {item(u"http://h/big.iso"_qs, name, S::queued),
         T::Secondary,
         u"Waiting for an available download slot"_qs,
         u"Pause big.iso"_qs,
         u"pause.fill"_qs,
         {u"Pause"_qs, u"Copy Download Link"_qs, u"-"_qs, u"Remove Download"_qs}},
        {item(u"http://h/big.iso"_qs, name, S::connecting),
         T::Secondary,
         u"Connecting to server…"_qs,
         u"Pause big.iso"_qs,
         u"pause.fill"_qs,
         {u"Pause"_qs, u"Copy Download Link"_qs, u"-"_qs, u"Remove Download"_qs}},
        {withSegments(item(u"http://h/big.iso"_qs, name, S::downloading), 1),
         T::Accent,
         u"Single connection"_qs,
         u"Pause big.iso"_qs,
         u"pause.fill"_qs,
         {u"Pause"_qs, u"Copy Download Link"_qs, u"-"_qs, u"Remove Download"_qs}},
        {withSegments(item(u"http://h/big.iso"_qs, name, S::downloading), 8),
         T::Accent,
         u"8 connections"_qs,
         u"Pause big.iso"_qs,
         u"pause.fill"_qs,
         {u"Pause"_qs, u"Copy Download Link"_qs, u"-"_qs, u"Remove Download"_qs}},
        {item(u"http://h/big.iso"_qs, name, S::assembling),
         T::Accent,
         u"Finishing and saving your file…"_qs,
         u"Pause big.iso"_qs,
         u"pause.fill"_qs,
         {u"Pause"_qs, u"Copy Download Link"_qs, u"-"_qs, u"Remove Download"_qs}},
        {item(u"http://h/big.iso"_qs, name, S::paused),
         T::Orange,
         u"Paused"_qs,
         u"Resume big.iso"_qs,
         u"play.fill"_qs,
         {u"Resume / Retry"_qs, u"Copy Download Link"_qs, u"-"_qs, u"Remove Download"_qs}},
        {item(u"http://h/big.iso"_qs, name, S::failed),
         T::Red,
         u"Transfer interrupted — open details to see why"_qs,
         u"Resume big.iso"_qs,
         u"arrow.clockwise"_qs,
         {u"Resume / Retry"_qs, u"Copy Download Link"_qs, u"-"_qs, u"Remove Download"_qs}},
        {item(u"http://h/big.iso"_qs, name, S::completed),
         T::Accent,
         u""_qs,
         u"Show in Folder"_qs,
         u"folder"_qs,
         {u"Show in Folder"_qs, u"Copy Download Link"_qs, u"-"_qs, u"Remove from History"_qs}},
        {video(S::connecting, VideoOutput::mp4),
         T::Secondary,
         u"Reading video link…"_qs,
         u"Pause Clip.mp4"_qs,
         u"pause.fill"_qs,
         {u"Pause"_qs, u"Copy Download Link"_qs, u"-"_qs, u"Remove Download"_qs}},
        {video(S::connecting, VideoOutput::mp4, u"Checking the video…"_qs),
         T::Secondary,
         u"Checking the video…"_qs,
         u"Pause Clip.mp4"_qs,
         u"pause.fill"_qs,
         {u"Pause"_qs, u"Copy Download Link"_qs, u"-"_qs, u"Remove Download"_qs}},
        {video(S::downloading, VideoOutput::m4a, u"ignored while downloading"_qs),
         T::Accent,
         u"Downloading audio"_qs,
         u"Pause Clip.mp4"_qs,
         u"pause.fill"_qs,
         {u"Pause"_qs, u"Copy Download Link"_qs, u"-"_qs, u"Remove Download"_qs}},
        {video(S::downloading, VideoOutput::mp4),
         T::Accent,
         u"Downloading video and audio"_qs,
         u"Pause Clip.mp4"_qs,
         u"pause.fill"_qs,
         {u"Pause"_qs, u"Copy Download Link"_qs, u"-"_qs, u"Remove Download"_qs}},
        {video(S::assembling, VideoOutput::mp4),
         T::Accent,
         u"Preparing your finished media…"_qs,
         u"Pause Clip.mp4"_qs,
         u"pause.fill"_qs,
         {u"Pause"_qs, u"Copy Download Link"_qs, u"-"_qs, u"Remove Download"_qs}},
    };
    for (const auto &entry : cases) {
        DownloadRowPresenter presenter;
        presenter.setItem(entry.item);
        // Several rows share a status, so the trace names both the status and the file to show
        // which row failed.
        SCOPED_TRACE(entry.item.status.rawValue().toStdString() + " " + entry.item.filename.toStdString());
        EXPECT_EQ(presenter.tone(), entry.tone);
        EXPECT_EQ(presenter.stage(), entry.stage);
        EXPECT_EQ(presenter.primaryTitle(), entry.primaryTitle);
        EXPECT_EQ(presenter.primarySymbol(), entry.primarySymbol);
        EXPECT_EQ(DownloadRowPresenter::menuTitles(entry.item), entry.menu);
        // The remove wording depends only on whether the entry is completed. A completed file
        // keeps its saved copy.
        EXPECT_EQ(presenter.removeTitle(),
                  entry.item.status == S::completed ? u"Remove from history"_qs : u"Remove download"_qs);
        EXPECT_EQ(presenter.removeHelp(),
                  entry.item.status == S::completed ? u"The saved file is kept."_qs
                                                    : u"Removes the entry and its unfinished data."_qs);
    }
}

TEST(DownloadRowPresenterTest, SizesProgressTimeLeftAndDetails)
{
    DownloadItem unknown = item(u"http://files.example.com/a.bin"_qs, u"a.bin"_qs, DownloadStatus::downloading);
    unknown.downloadedBytes = 1500;
    // 1500 bytes read as 2 KB, so sizes round to the nearest thousand bytes, and an unknown total
    // gives no time left.
    EXPECT_EQ(DownloadRowPresenter::sizeText(unknown), u"2 KB"_qs);
    EXPECT_EQ(DownloadRowPresenter::progressValue(unknown), u"2 KB received; total unknown"_qs);
    EXPECT_EQ(DownloadRowPresenter::remainingText(unknown, 1000), u""_qs);
    EXPECT_EQ(DownloadRowPresenter::sourceText(unknown), u"files.example.com"_qs);

    DownloadItem known = unknown;
    known.totalBytes = 3000;
    EXPECT_EQ(DownloadRowPresenter::sizeText(known), u"2 KB of 3 KB"_qs);
    // With 3000 bytes in total, 1500 received is 50 percent. 1500 bytes left at 1000 bytes per
    // second is 1.5 s, shown as "1s left". A speed of 0 shows nothing.
    EXPECT_EQ(DownloadRowPresenter::progressValue(known), u"50 percent"_qs);
    EXPECT_EQ(DownloadRowPresenter::remainingText(known, 1000), u"1s left"_qs);
    EXPECT_EQ(DownloadRowPresenter::remainingText(known, 0), u""_qs);
    known.status = DownloadStatus::paused;
    EXPECT_EQ(DownloadRowPresenter::remainingText(known, 1000), u""_qs) << "only a running download shows time left";

    // Without a saved path, the folder plus the name is shown. Once the entry records where it was
    // saved, for example a renamed "a (1).bin", that path wins.
    EXPECT_EQ(DownloadRowPresenter::savePath(known), u"/tmp/a.bin"_qs);
    known.savedPath = QUrl::fromLocalFile(u"/home/u/a (1).bin"_qs);
    EXPECT_EQ(DownloadRowPresenter::savePath(known), u"/home/u/a (1).bin"_qs);

    // Resume support is blank until segments are planned. Range support alone still means a
    // restart, and only a Last-Modified value as well makes resuming available. A completed entry
    // shows nothing.
    EXPECT_EQ(DownloadRowPresenter::resumeSupport(known), u""_qs) << "no segments planned yet";
    DownloadItem planned = withSegments(known, 2);
    EXPECT_EQ(DownloadRowPresenter::resumeSupport(planned), u"Transfer restarts when resumed"_qs);
    planned.supportsRanges = true;
    EXPECT_EQ(DownloadRowPresenter::resumeSupport(planned), u"Transfer restarts when resumed"_qs);
    planned.lastModified = u"Wed, 21 Oct 2015 07:28:00 GMT"_qs;
    EXPECT_EQ(DownloadRowPresenter::resumeSupport(planned), u"Available; file version checked before resuming"_qs);
    planned.status = DownloadStatus::completed;
    EXPECT_EQ(DownloadRowPresenter::resumeSupport(planned), u""_qs);

    // A plain file has no format line. An M4A video reads "Audio only" without a quality, and a
    // video's source reads its platform name instead of the host.
    EXPECT_EQ(DownloadRowPresenter::formatText(known), u""_qs);
    EXPECT_EQ(DownloadRowPresenter::formatText(video(DownloadStatus::paused, VideoOutput::mp4)),
              u"Video · MP4 · Best available"_qs);
    EXPECT_EQ(DownloadRowPresenter::formatText(video(DownloadStatus::paused, VideoOutput::m4a)),
              u"Audio only · M4A"_qs);
    EXPECT_EQ(DownloadRowPresenter::sourceText(video(DownloadStatus::paused, VideoOutput::m4a)), u"YouTube"_qs);
}

TEST(DownloadRowPresenterTest, AccessibleNameSaysWhatTheRowShows)
{
    DownloadItem running =
        item(u"http://files.example.com/big-archive.zip"_qs, u"big-archive.zip"_qs, DownloadStatus::downloading);
    // 22,000,000 of 200,000,000 bytes is 11 percent. The remaining 178,000,000 bytes at 1,200,000
    // bytes per second take about 148 s, which reads "2m 28s left".
    running.totalBytes = 200'000'000;
    running.downloadedBytes = 22'000'000;
    const struct
    {
        DownloadItem item;
        double speed;
        QString name;
    } cases[] = {
        {running, 1'200'000, u"big-archive.zip, Downloading, 11 percent, 1.2 MB/s, 2m 28s left"_qs},
        // No speed yet: no time left.
        {running, 0, u"big-archive.zip, Downloading, 11 percent, 0 KB/s"_qs},
        {[&] {
             DownloadItem unknown = running;
             unknown.totalBytes.reset();
             return unknown;
         }(),
         1'200'000, u"big-archive.zip, Downloading, 22 MB received; total unknown, 1.2 MB/s"_qs},
        // Anything but a running download reads its name and status alone.
        {item(u"http://e.com/a.iso"_qs, u"a.iso"_qs, DownloadStatus::paused), 1'200'000, u"a.iso, Paused"_qs},
        {item(u"http://e.com/a.iso"_qs, u"a.iso"_qs, DownloadStatus::queued), 0, u"a.iso, Queued"_qs},
        {item(u"http://e.com/a.iso"_qs, u"a.iso"_qs, DownloadStatus::completed), 0, u"a.iso, Completed"_qs},
        {item(u"http://e.com/a.iso"_qs, u"a.iso"_qs, DownloadStatus::failed), 0, u"a.iso, Failed"_qs},
    };
    for (const auto &[downloadItem, speed, name] : cases)
        EXPECT_EQ(DownloadRowPresenter::accessibleName(downloadItem, speed), name);

    DownloadRowPresenter presenter;
    presenter.setItem(running);
    // Setting the speed must emit one change. The instance's name, built from the stored item and
    // speed, must then equal the static result for the first row.
    QSignalSpy changes(&presenter, &DownloadRowPresenter::speedChanged);
    presenter.setSpeed(1'200'000);
    EXPECT_EQ(changes.size(), 1) << "the name follows the speed";
    EXPECT_EQ(presenter.accessibleName(), cases[0].name);
}

TEST(DownloadRowPresenterTest, DetailsButtonFollowsTheOpenPane)
{
    DownloadRowPresenter presenter;
    // A new presenter starts collapsed, so the button offers to show details with a down chevron.
    EXPECT_EQ(presenter.detailsTitle(), u"Show details"_qs);
    EXPECT_EQ(presenter.detailsSymbol(), u"chevron.down"_qs);
    presenter.setExpanded(true);
    EXPECT_EQ(presenter.detailsTitle(), u"Hide details"_qs);
    EXPECT_EQ(presenter.detailsSymbol(), u"chevron.up"_qs);
}

TEST(LibrarySummaryTest, FiguresFollowTheLibrary)
{
    // An empty summary shows the default limits: 2 slots and up to 4 connections, as the footer
    // reads.
    LibrarySummary empty;
    EXPECT_EQ(empty.speedValue(), u"0 KB/s"_qs);
    EXPECT_EQ(empty.speedCaption(), u"Ready when you are"_qs);
    EXPECT_EQ(empty.slotsValue(), u"0 / 2"_qs);
    EXPECT_EQ(empty.slotsCaption(), u"0 queued"_qs);
    EXPECT_EQ(empty.completedValue(), u"0"_qs);
    EXPECT_FALSE(empty.canPauseAll());
    EXPECT_FALSE(empty.hasCompleted());
    EXPECT_EQ(empty.footerStatus(), u"Ready to download"_qs);
    EXPECT_EQ(empty.footerSettings(), u"2 simultaneous · up to 4 connections"_qs);
    EXPECT_EQ(empty.subtitle(), u"A little more control over every download."_qs);

    const struct
    {
        qint64 active;
        qint64 limit;
        QString caption;
        QString figure;
    } cases[] = {
        {1, 2, u"Across 1 active downloads"_qs, u"1 / 2"_qs},
        {3, 2, u"Across 3 active downloads"_qs, u"3 / 3"_qs},
        {0, 6, u"Ready when you are"_qs, u"0 / 6"_qs},
    };
    for (const auto &entry : cases) {
        EXPECT_EQ(LibrarySummary::speedCaption(entry.active), entry.caption);
        EXPECT_EQ(LibrarySummary::slotsValue(entry.active, entry.limit), entry.figure);
    }
}

TEST(LibrarySummaryTest, SlotItemsAreTheActiveItemsOldestFirst)
{
    using S = DownloadStatus;
    const QList<DownloadItem> items{
        item(u"http://h/new"_qs, u"new"_qs, S::downloading), item(u"http://h/q"_qs, u"q"_qs, S::queued),
        item(u"http://h/mid"_qs, u"mid"_qs, S::assembling),  item(u"http://h/p"_qs, u"p"_qs, S::paused),
        item(u"http://h/old"_qs, u"old"_qs, S::connecting),
    };
    std::vector<DownloadStatus> statuses;
    for (const DownloadItem &entry : items)
        statuses.push_back(entry.status);
    QStringList names;
    // Only connecting, downloading and assembling rows come back, newest last in list order
    // reversed. Rows 4, 2 and 0 give old, mid and new, and queued and paused rows are skipped.
    for (const qsizetype row : LibrarySummary::slotRows(statuses, 3))
        names.append(items.at(row).filename);
    EXPECT_EQ(names, (QStringList{u"old"_qs, u"mid"_qs, u"new"_qs}));
}

TEST(EmptyStateTest, SearchThenFilterThenEmptyLibrary)
{
    const struct
    {
        QString filter;
        QString search;
        QString symbol;
        QString title;
        bool offersAdd;
    } cases[] = {
        {u"all"_qs, u""_qs, u"tray.and.arrow.down"_qs, u"Your next download starts here."_qs, true},
        {u"failed"_qs, u""_qs, u"exclamationmark.circle"_qs, u"No failed files"_qs, false},
        {u"active"_qs, u""_qs, u"arrow.down.circle"_qs, u"No downloading files"_qs, false},
        {u"queued"_qs, u""_qs, u"clock"_qs, u"No queued files"_qs, false},
        {u"completed"_qs, u""_qs, u"checkmark.circle"_qs, u"No completed files"_qs, false},
        {u"paused"_qs, u""_qs, u"pause.circle"_qs, u"No paused files"_qs, false},
        {u"failed"_qs, u" "_qs, u"magnifyingglass"_qs, u"No matching downloads"_qs, false},
        {u"all"_qs, u"x"_qs, u"magnifyingglass"_qs, u"No matching downloads"_qs, false},
    };
    for (const auto &entry : cases) {
        EmptyState state;
        state.setFilter(entry.filter);
        state.setSearch(entry.search);
        EXPECT_EQ(state.symbol(), entry.symbol);
        EXPECT_EQ(state.title(), entry.title);
        EXPECT_EQ(state.offersAdd(), entry.offersAdd);
    }
    EmptyState library;
    EXPECT_EQ(library.subtitle(),
              u"Paste a link. We’ll take care of the transfer.\n"
              u"Pause, pick up later, and keep everything in one place."_qs);
    // The subtitle follows the same order: the library text first, then a filter text, then the
    // search hint once a search is set.
    library.setFilter(u"paused"_qs);
    EXPECT_EQ(library.subtitle(), u"Downloads with this status will appear here."_qs);
    library.setSearch(u"z"_qs);
    EXPECT_EQ(library.subtitle(), u"Try another file name or website."_qs);
}

TEST(WelcomeRuleTest, OpensOnInstallerOrOnAFirstEmptyLibrary)
{
    const struct
    {
        bool onInstaller;
        bool completed;
        bool empty;
        bool opens;
    } cases[] = {
        {false, false, true, true}, {false, true, true, false}, {false, false, false, false},
        {true, true, false, true},  {true, false, false, true}, {false, true, false, false},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(AppShell::welcomeRuleOpens(entry.onInstaller, entry.completed, entry.empty), entry.opens);
}

} // namespace
