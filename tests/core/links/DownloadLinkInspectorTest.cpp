/*
 * Drives DownloadLinkInspector through pasted text. Blank text stays empty and an invalid link
 * fails at once; a valid link is trimmed and published as checking. A DownloadLinkResolver then
 * runs on a worker thread, after a typing pause or at once, and stateChanged publishes ready or
 * failed. ScriptedOperations supplies that resolver: a real ProbeRequest for files and a scripted
 * video inspection that a test can hold. It records every start and every worker thread's exit, so
 * tests can wait without turning the event loop and then deliver posted results on purpose.
 * StateLog captures what was published, which lets tests check that stale or cancelled results
 * never show and that destruction does not wait for a stubborn helper process.
 */
#include "links/DownloadLinkInspector.h"

#include "errors/CancellationError.h"
#include "errors/DownloadError.h"
#include "http/ProbeRequest.h"
#include "links/WorkerReaper.h"
#include "ShellScript.h"
#include "SilentListener.h"
#include "TestServer.h"
#include "records/VideoPlatform.h"
#include "video/VideoService.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QObject>
#include <QFile>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Kind = DownloadLinkState::Kind;

// The same limit twice: in milliseconds for QTest::qWaitFor and as a chrono duration for the
// condition-variable waits.
constexpr int deadlineMs = 30'000;
constexpr auto deadline = 30s;

// The message every refused piece of text must show.
const QString invalidLinkText = u"Paste one complete HTTP or HTTPS link."_s;
const QUrl firstVideo(u"https://www.youtube.com/watch?v=first"_s);
const QUrl secondVideo(u"https://www.youtube.com/watch?v=second"_s);

/// The resolver's operations as the tests drive them on the inspector's workers: the real
/// probe, and a video inspection that stands in for yt-dlp and answers at once unless the test
/// holds it. Every operation is recorded, and every worker's end is counted.
class ScriptedOperations
{
public:
    enum class Hold {
        /// Until `release()`, taking no notice of a cancellation.
        untilReleased,
        /// Until the check is cancelled; then it throws the cancellation error.
        untilCancelled,
    };

    // Both operations capture the shared State by value, so a worker still running after the test
    // moves on keeps it alive. Each records its start before doing any work.
    [[nodiscard]] DownloadLinkResolver resolver() const
    {
        return DownloadLinkResolver(
            [state = m_state](const QUrl &url, std::stop_token stop) {
                state->begin(state, url);
                return ProbeRequest().run(url, std::move(stop));
            },
            [state = m_state](const QUrl &url, std::stop_token stop) {
                state->begin(state, url);
                return state->inspect(url, std::move(stop));
            });
    }

    void hold(const QUrl &link, Hold hold)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->holds.insert(link, hold);
    }

    // `released` never resets, so after this every untilReleased inspection, present or later,
    // passes straight through.
    void release()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }

    [[nodiscard]] QList<QUrl> started() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->started;
    }

    [[nodiscard]] Clock::time_point lastStart() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->lastStart;
    }

    /// Blocks, without serving the event loop, until `count` operations have started.
    [[nodiscard]] bool waitForStarts(qsizetype count) const
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(lock, deadline, [&] { return m_state->started.size() >= count; });
    }

    /// Blocks until `count` workers have ended, after everything they posted to the main thread.
    [[nodiscard]] bool waitForWorkerEnds(int count) const
    {
        // Workers are counted by thread exit, not by operation end, because a worker may still
        // post to the main thread after its operation returns.
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(lock, deadline, [&] { return m_state->workersEnded >= count; });
    }

private:
    struct State
    {
        void begin(const std::shared_ptr<State> &self, const QUrl &url)
        {
            // Destroyed when the worker thread exits: only then has the worker done everything.
            struct WorkerEnd
            {
                std::shared_ptr<State> state;
                ~WorkerEnd()
                {
                    std::lock_guard lock(state->mutex);
                    ++state->workersEnded;
                    state->changed.notify_all();
                }
            };
            // Constructed on the first operation a thread runs and destroyed when that thread
            // exits, so each worker thread is counted once. Its copy of `self` keeps State alive
            // until then.
            thread_local WorkerEnd workerEnd{self};
            std::lock_guard lock(mutex);
            started.append(url);
            lastStart = Clock::now();
            changed.notify_all();
        }

        // Answers at once unless the link is held. untilReleased waits for release() and ignores
        // the stop token. untilCancelled waits only for the stop. The answer takes its id from the
        // query, so the two test videos differ, and the platform is the detected one or generic.
        VideoInfo inspect(const QUrl &url, std::stop_token stop)
        {
            std::unique_lock lock(mutex);
            const auto hold = holds.constFind(url);
            if (hold != holds.cend() && *hold == Hold::untilReleased)
                changed.wait(lock, [this] { return released; });
            if (hold != holds.cend() && *hold == Hold::untilCancelled) {
                // The stop_token overload of wait returns once a stop is requested; with a
                // predicate that is always false, nothing else ends the wait.
                changed.wait(lock, stop, [] { return false; });
                throw CancellationError();
            }
            VideoInfo info;
            info.id = url.query();
            info.source = url;
            info.platform = VideoPlatform::detect(url).value_or(VideoPlatform::generic);
            info.title = u"A video"_s;
            return info;
        }

        std::mutex mutex;
        // condition_variable_any is needed for the stop_token wait in inspect.
        std::condition_variable_any changed;
        QHash<QUrl, Hold> holds;
        bool released = false;
        QList<QUrl> started;
        Clock::time_point lastStart;
        int workersEnded = 0;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

/// Every state the inspector published, in order.
class StateLog
{
public:
    explicit StateLog(DownloadLinkInspector &inspector)
    {
        // Using m_context as the receiver ties the connection to the log's lifetime, so a
        // destroyed log stops recording. The state is read at signal time, so each entry is what
        // was published then.
        QObject::connect(&inspector, &DownloadLinkInspector::stateChanged, &m_context,
                         [this, &inspector] { m_states.append(inspector.state()); });
    }

    [[nodiscard]] const QList<DownloadLinkState> &states() const { return m_states; }
    [[nodiscard]] QList<Kind> kinds() const
    {
        QList<Kind> kinds;
        for (const DownloadLinkState &state : m_states)
            kinds.append(state.kind);
        return kinds;
    }
    void clear() { m_states.clear(); }

private:
    QObject m_context;
    QList<DownloadLinkState> m_states;
};

class DownloadLinkInspectorTest : public testing::Test
{
protected:
    // Without this, a worker held untilReleased would keep the reaper waiting at exit, as the
    // comment below says.
    void TearDown() override
    {
        // A worker held until released would otherwise keep the reaper waiting at exit.
        operations.release();
    }

    [[nodiscard]] std::unique_ptr<DownloadLinkInspector> makeInspector() const
    {
        return std::make_unique<DownloadLinkInspector>(operations.resolver());
    }

    /// Waits until the current check has published its outcome.
    [[nodiscard]] bool waitForOutcome() const
    {
        // qWaitFor turns the event loop, so results the worker posted are delivered while waiting.
        return QTest::qWaitFor([this] { return inspector->state().kind != Kind::checking; }, deadlineMs);
    }

    /// The source of the video that the state holds; empty for any other state.
    [[nodiscard]] static QUrl videoSource(const DownloadLinkState &state)
    {
        // Returns an empty QUrl for a file link as well, so comparisons with a video address
        // simply fail.
        return state.link && state.link->video() ? state.link->video()->source : QUrl();
    }

    ScriptedOperations operations;
    TestServer server;
    // Declared after `operations`, so the resolver it copies already exists. The inspector is
    // destroyed first, before the server and the operations it uses.
    std::unique_ptr<DownloadLinkInspector> inspector = makeInspector();
};

TEST_F(DownloadLinkInspectorTest, KeepsBlankTextEmptyAndRefusesAnInvalidLinkAtOnce)
{
    struct Case
    {
        QString text;
        QString input;
        Kind kind;
    };
    // Only the outer whitespace is trimmed from `input`. Two links, separated by a space or a
    // newline, fail, as do a non-HTTP scheme, a missing host and a link with user info.
    const QList<Case> cases = {
        {u""_s, u""_s, Kind::empty},
        {u" \n\t \r\n"_s, u""_s, Kind::empty},
        {u"https://example.com/a.zip https://example.com/b.zip"_s,
         u"https://example.com/a.zip https://example.com/b.zip"_s, Kind::failed},
        {u"https://example.com/a.zip\nhttps://example.com/b.zip"_s,
         u"https://example.com/a.zip\nhttps://example.com/b.zip"_s, Kind::failed},
        {u"  ftp://example.com/file.zip \n"_s, u"ftp://example.com/file.zip"_s, Kind::failed},
        {u"https:///file.zip"_s, u"https:///file.zip"_s, Kind::failed},
        {u"https://user@example.com/file.zip"_s, u"https://user@example.com/file.zip"_s, Kind::failed},
    };
    // Every inspector stays alive until the end, so the one-second wait below can show that none
    // of them starts a check late.
    std::vector<std::unique_ptr<DownloadLinkInspector>> inspectors;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.text.toStdString());
        auto &checked = inspectors.emplace_back(makeInspector());
        const StateLog log(*checked);
        // The second argument false asks for the typing pause before checking; true, as used
        // below, checks at once.
        checked->update(test.text, false);

        // Decided within the call, without waiting.
        EXPECT_EQ(checked->state().kind, test.kind);
        EXPECT_EQ(checked->input(), test.input);
        if (test.kind == Kind::failed) {
            EXPECT_EQ(checked->state().message, invalidLinkText);
            EXPECT_EQ(log.kinds(), QList<Kind>{Kind::failed});
        } else {
            EXPECT_TRUE(log.states().isEmpty());
        }
    }
    // Longer than the typing pause: no check may start afterwards.
    QTest::qWait(1000);
    EXPECT_TRUE(operations.started().isEmpty());
}

TEST_F(DownloadLinkInspectorTest, WaitsForAPauseInTypingUnlessAskedToCheckAtOnce)
{
    // The surrounding whitespace and newline are trimmed from the stored input.
    inspector->update(u"  "_s + firstVideo.toString() + u"\n"_s, true);
    EXPECT_EQ(inspector->state().kind, Kind::checking);
    EXPECT_EQ(inspector->input(), firstVideo.toString());
    // Started without the event loop turning, so no pause came first.
    ASSERT_TRUE(operations.waitForStarts(1));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(videoSource(inspector->state()), firstVideo);

    const Clock::time_point typed = Clock::now();
    inspector->update(secondVideo.toString(), false);
    ASSERT_TRUE(QTest::qWaitFor([this] { return operations.started().size() == 2; }, deadlineMs));
    // The check started at least 600 ms after the edit, which is the typing pause.
    EXPECT_GE(operations.lastStart() - typed, 600ms);
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(videoSource(inspector->state()), secondVideo);
}

TEST_F(DownloadLinkInspectorTest, ChecksOnlyTheLastOfTwoQuickEdits)
{
    const StateLog log(*inspector);
    // The first edit only schedules a check; the second, within the pause, replaces it before it
    // starts.
    inspector->update(firstVideo.toString(), false);
    // The user goes on typing 100 ms later.
    std::this_thread::sleep_for(100ms);
    inspector->update(secondVideo.toString(), false);

    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(videoSource(inspector->state()), secondVideo);
    EXPECT_EQ(operations.started(), QList<QUrl>{secondVideo});
    // The second edit publishes empty before its own checking, and only the second link ever
    // starts.
    EXPECT_EQ(log.kinds(), (QList<Kind>{Kind::checking, Kind::empty, Kind::checking, Kind::ready}));
}

TEST_F(DownloadLinkInspectorTest, DropsAResultThatANewerRequestOvertook)
{
    struct Case
    {
        const char *name;
        std::function<void(DownloadLinkInspector &)> overtake;
        Kind kind;
    };
    // Either overtaking request must leave its own state: ready for the newer link, or empty for a
    // cancel.
    const QList<Case> cases = {
        {"newer update", [](DownloadLinkInspector &inspector) { inspector.update(secondVideo.toString(), true); },
         Kind::ready},
        {"cancel", [](DownloadLinkInspector &inspector) { inspector.cancel(); }, Kind::empty},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        ScriptedOperations scripted;
        // A separate ScriptedOperations per case, so its hold and counts do not mix with the
        // fixture's or the other case's. The scope guard releases the held worker even when an
        // ASSERT returns early.
        scripted.hold(firstVideo, ScriptedOperations::Hold::untilReleased);
        DownloadLinkInspector checked(scripted.resolver());
        const auto releaseOnExit = qScopeGuard([&scripted] { scripted.release(); });
        checked.update(firstVideo.toString(), true);
        ASSERT_TRUE(scripted.waitForStarts(1));

        test.overtake(checked);
        ASSERT_TRUE(QTest::qWaitFor([&] { return checked.state().kind == test.kind; }, deadlineMs));
        // The log is attached only after the overtaking state is reached, so anything it records
        // can only come from the stale first check.
        const StateLog log(checked);
        // The first inspection now succeeds, after the newer request.
        scripted.release();
        // In the newer-update case two workers started and in the cancel case one;
        // sendPostedEvents then delivers whatever they posted before the log is checked.
        ASSERT_TRUE(scripted.waitForWorkerEnds(int(scripted.started().size())));
        QCoreApplication::sendPostedEvents();

        EXPECT_TRUE(log.states().isEmpty());
        EXPECT_EQ(checked.state().kind, test.kind);
        EXPECT_NE(videoSource(checked.state()), firstVideo);
    }
}

TEST_F(DownloadLinkInspectorTest, NeverShowsTheErrorOfACancelledCheck)
{
    const SilentListener silent;
    operations.hold(firstVideo, ScriptedOperations::Hold::untilCancelled);
    // A probe that waits for an answer, and an inspection that waits for its cancellation.
    const QList<QUrl> links = {silent.url(u"/file"_s), firstVideo};
    for (qsizetype index = 0; index < links.size(); ++index) {
        SCOPED_TRACE(links.at(index).toString().toStdString());
        inspector->update(links.at(index).toString(), true);
        ASSERT_TRUE(operations.waitForStarts(index + 1));
        const StateLog log(*inspector);

        // Blank text cancels the running check. The worker then ends with a transport or
        // cancellation error that must not reach the state.
        inspector->update(u" "_s, false);
        ASSERT_TRUE(operations.waitForWorkerEnds(int(index + 1)));
        QCoreApplication::sendPostedEvents();

        EXPECT_EQ(log.kinds(), QList<Kind>{Kind::empty});
        EXPECT_EQ(inspector->state().kind, Kind::empty);
    }
}

TEST_F(DownloadLinkInspectorTest, ShowsTheOutcomeOfTheCheck)
{
    ServedFile file;
    file.body = TestServer::patternBody(1000);
    server.serve(u"/file.zip"_s, file);
    server.serve(u"/missing"_s, ServedFile::page(404, "<html><body>Not here</body></html>"));
    ServedFile page = ServedFile::page(200, "<html><body>Welcome</body></html>");
    server.serve(u"/page"_s, page);

    struct Case
    {
        QUrl link;
        Kind kind;
        QString message;
    };
    // The 1000-byte file and the video are ready with no message. The missing file shows the 404
    // sentence. A served HTML page fails with its own sentence.
    const QList<Case> cases = {
        {server.url(u"/file.zip"_s), Kind::ready, {}},
        {firstVideo, Kind::ready, {}},
        {server.url(u"/missing"_s), Kind::failed, DownloadError::http(404).description()},
        {server.url(u"/page"_s), Kind::failed,
         u"This link opens a web page. Paste the file’s download link or an individual public video link from "
         u"YouTube, Facebook, TikTok, or Instagram."_s},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.link.toString().toStdString());
        inspector->update(test.link.toString(), true);
        ASSERT_TRUE(waitForOutcome());

        const DownloadLinkState &state = inspector->state();
        ASSERT_EQ(state.kind, test.kind) << state.message.toStdString();
        EXPECT_EQ(state.message, test.message);
        if (test.kind == Kind::ready) {
            const DetectedDownloadLink &link = *state.link;
            // A ready state holds either a file, compared by its URL, or a video, compared by its
            // source.
            EXPECT_EQ(link.file() ? link.file()->url : link.video()->source, test.link);
        }
    }

    // A network failure reads as a plain sentence, libcurl's cause on the line below it.
    inspector->update(u"http://127.0.0.1:"_s + QString::number(SilentListener::closedPort()) + u"/f"_s, true);
    ASSERT_TRUE(waitForOutcome());
    ASSERT_EQ(inspector->state().kind, Kind::failed);
    // The first line is the fixed sentence; the second is libcurl's detail, which names the
    // address it tried.
    const QStringList lines = inspector->state().message.split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], u"Could not connect to the server. It may be down, or a firewall may be blocking it."_s);
    EXPECT_TRUE(lines[1].contains(u"127.0.0.1"_s)) << lines[1].toStdString();
}

TEST_F(DownloadLinkInspectorTest, DestroyingTheInspectorCancelsItsCheck)
{
    const SilentListener silent;
    operations.hold(firstVideo, ScriptedOperations::Hold::untilCancelled);
    const QList<QUrl> links = {silent.url(u"/file"_s), firstVideo};
    for (qsizetype index = 0; index < links.size(); ++index) {
        SCOPED_TRACE(links.at(index).toString().toStdString());
        auto checked = makeInspector();
        // One case is a probe waiting on a silent listener; the other is an inspection held until
        // cancelled.
        checked->update(links.at(index).toString(), true);
        ASSERT_TRUE(operations.waitForStarts(index + 1));

        const Clock::time_point destroyed = Clock::now();
        // Destruction must cancel and return without joining the worker.
        checked.reset();
        // Far below the 30 s that the silent server would hold the probe.
        EXPECT_LT(Clock::now() - destroyed, 10s);
        EXPECT_TRUE(operations.waitForWorkerEnds(int(index + 1)));
        // The worker's late post finds no inspector.
        QCoreApplication::sendPostedEvents();
    }
}

TEST_F(DownloadLinkInspectorTest, LeavesAStubbornHelperToTheReaperInsteadOfWaitingForIt)
{
    // A yt-dlp that ignores the interrupt and the terminate signal: only the kill, 4 s after
    // the stop, ends it. It tells its process identifier once it has made itself deaf.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pidFile = folder.filePath(u"pid"_s);
    const QUrl helper =
        writeShellScript(folder.filePath(u"yt-dlp"_s),
                         u"trap '' INT TERM\necho $$ > '%1.part' && mv '%1.part' '%1'\nexec sleep 60"_s.arg(pidFile));
    auto checked = std::make_unique<DownloadLinkInspector>(
        DownloadLinkResolver(VideoService(VideoTools{helper, helper, helper, helper})));
    checked->update(firstVideo.toString(), true);
    QFile file(pidFile);
    ASSERT_TRUE(QTest::qWaitFor([&file] { return file.exists(); }, deadlineMs));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole file is read once it exists, thanks to the rename.
    const pid_t pid = file.readAll().trimmed().toInt();
    ASSERT_GT(pid, 0);

    checked.reset();
    // Had the destructor waited for its worker, the helper would have been killed and reaped by now.
    EXPECT_EQ(kill(pid, 0), 0);

    // The shared reaper outlives the inspector and finishes the kill.
    ASSERT_TRUE(WorkerReaper::shared().waitUntilIdle(deadline));
    // Reaped, not left as a zombie: the identifier is free again.
    EXPECT_EQ(kill(pid, 0), -1);
    // ESRCH means no such process, not merely a denied signal.
    EXPECT_EQ(errno, ESRCH);
    // Delivers any late post from the worker after the inspector is gone.
    QCoreApplication::sendPostedEvents();
}

} // namespace
