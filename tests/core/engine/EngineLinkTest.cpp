/*
 * Tests EngineLink, which hands steps from worker threads to the main thread and counts the
 * workers still running. invokeFromWorkers starts `workers` threads that each call invoke once and
 * keep its bool result in a future. The first test waits in waitUntil on the main thread, where
 * every step is expected to run. The second test detaches the link while the main thread handles
 * no events; waiting workers must then get false and their queued steps must never run. The third
 * test checks that waitForWorkers blocks until every worker counted by workerStarted has called
 * workerFinished.
 */
#include "WaitUntil.h"

#include "engine/EngineLink.h"
#include "engine/TransferHost.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <vector>

namespace {

// A bound on each wait, so a worker left blocked after detach fails the test instead of hanging
// it.
constexpr auto generous = std::chrono::minutes(1);
// Thirty-two callers at once, so the steps arrive at the link together rather than one by one.
constexpr int workers = 32;

/// A host the steps never ask anything of: the link is what is under test.
class QuietHost final : public TransferHost
{
public:
    // Returns neutral values so a step that touches the host still has something to work with;
    // repository and videoService have nothing they could return, so any call to them aborts the
    // whole test run.
    const DownloadItem *runItem(const QUuid &, const QUuid &) const override { return nullptr; }
    qint64 connectionsPerDownload() const override { return 1; }
    const DownloadRepository &repository() const override { std::abort(); }
    const VideoService &videoService() const override { std::abort(); }
    void changeItem(const QUuid &, const std::function<void(DownloadItem &)> &) override {}
    void changeProgress(const QUuid &, const std::function<void(DownloadItem &)> &) override {}
    void setSpeed(const QUuid &, std::optional<double>) override {}
    void discardParts(const QUuid &) override {}
    QUuid beginAttempt(const QUuid &, const QMap<qint64, qint64> &) override { return {}; }
    bool isCurrentAttempt(const QUuid &, const QUuid &, const QUuid &) const override { return false; }
    void segmentProgress(const QUuid &, qint64, qint64) override {}
    void endAttempt(const QUuid &) override {}
    void recountParts(const QUuid &) override {}
    void save() override {}
    void saveSoon() override {}
    void recordSavedFile(const QUuid &, const QUrl &) override {}
    void runEnded(const QUuid &) override {}
};

/// `workers` threads, each invoking one step that counts the steps run on the main thread.
std::vector<std::future<bool>> invokeFromWorkers(const std::shared_ptr<EngineLink> &link,
                                                 std::atomic<int> &ranOnMainThread)
{
    std::vector<std::future<bool>> outcomes;
    for (int worker = 0; worker < workers; ++worker) {
        // The lambda copies the shared_ptr, so each worker keeps the link alive even if it
        // outlives the test's own reference; the counter is captured by reference and lives in the
        // test.
        outcomes.push_back(std::async(std::launch::async, [link, &ranOnMainThread] {
            return link->invoke([&ranOnMainThread](TransferHost &) {
                // Only steps that run on the application's thread are counted, so a step that ran
                // on its worker shows up as a shortfall in the final count.
                if (QThread::currentThread() == QCoreApplication::instance()->thread())
                    ++ranOnMainThread;
            });
        }));
    }
    return outcomes;
}

// A zero timeout makes this a poll that never blocks, so the main thread goes back to waitUntil
// between checks.
bool allReady(const std::vector<std::future<bool>> &outcomes)
{
    for (const std::future<bool> &outcome : outcomes) {
        if (outcome.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
    }
    return true;
}

TEST(EngineLinkTest, EveryWorkersStepRunsOnTheMainThreadAndReturnsToThatWorker)
{
    QuietHost host;
    auto link = std::make_shared<EngineLink>(&host);
    std::atomic<int> ranOnMainThread = 0;

    std::vector<std::future<bool>> outcomes = invokeFromWorkers(link, ranOnMainThread);

    // Asserting first means get() below is never reached on a future that would still block.
    ASSERT_TRUE(waitUntil([&] { return allReady(outcomes); }));
    for (std::future<bool> &outcome : outcomes)
        EXPECT_TRUE(outcome.get());
    // Every one of the 32 steps ran exactly once, and each ran on the main thread.
    EXPECT_EQ(ranOnMainThread, workers);
}

TEST(EngineLinkTest, DetachingReleasesWaitingWorkersWithoutTheMainThreadRunningTheirSteps)
{
    QuietHost host;
    auto link = std::make_shared<EngineLink>(&host);
    std::atomic<int> ranOnMainThread = 0;

    // The main thread does not run its event loop here, as when it is busy closing the engine.
    std::vector<std::future<bool>> outcomes = invokeFromWorkers(link, ranOnMainThread);
    // Called with no event processed, so the workers are still waiting or still queueing their
    // steps.
    link->detach();

    for (std::future<bool> &outcome : outcomes) {
        ASSERT_EQ(outcome.wait_for(generous), std::future_status::ready);
        EXPECT_FALSE(outcome.get());
    }
    // The steps still queued find no engine when the loop runs again.
    QCoreApplication::processEvents();
    EXPECT_EQ(ranOnMainThread, 0);
    // After detach, invoke gives false at once, with no event loop needed.
    EXPECT_FALSE(link->invoke([](TransferHost &) {}));
}

TEST(EngineLinkTest, WaitingForWorkersEndsWhenTheLastOneFinishes)
{
    QuietHost host;
    auto link = std::make_shared<EngineLink>(&host);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<std::future<void>> running;
    // workerStarted runs on the test thread before each task is launched, so the count is already
    // 3 when waitForWorkers begins; if it were counted inside the task, the wait could end before
    // a worker registered.
    for (int worker = 0; worker < 3; ++worker) {
        link->workerStarted();
        running.push_back(std::async(std::launch::async, [link, released] {
            released.wait();
            link->workerFinished();
        }));
    }

    std::future<void> waited = std::async(std::launch::async, [link] { link->waitForWorkers(); });
    // After 50 ms the wait is still blocked, because all three workers are held on the unset
    // promise.
    EXPECT_EQ(waited.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // Releases all three workers at once through the shared future; the wait may end only after
    // the last workerFinished.
    release.set_value();

    EXPECT_EQ(waited.wait_for(generous), std::future_status::ready);
}

} // namespace
