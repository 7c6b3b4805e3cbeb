#include "WaitUntil.h"

#include "engine/WorkerPool.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <set>
#include <stdexcept>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr auto generous = std::chrono::seconds(60);

/// What a job saw of the thread it ran on.
struct ThreadFacts
{
    pid_t id = 0;
    int nice = 0;
    std::size_t stackBytes = 0;
};

ThreadFacts currentThread()
{
    ThreadFacts facts{::gettid(), ::getpriority(PRIO_PROCESS, id_t(::gettid())), 0};
    pthread_attr_t attributes;
    if (::pthread_getattr_np(::pthread_self(), &attributes) == 0) {
        ::pthread_attr_getstacksize(&attributes, &facts.stackBytes);
        ::pthread_attr_destroy(&attributes);
    }
    return facts;
}

/// Runs a job on `pool` and waits for what it saw.
ThreadFacts runAndWait(WorkerPool &pool)
{
    // Shared with the job: the waiter may wake while set_value still runs.
    auto seen = std::make_shared<std::promise<ThreadFacts>>();
    std::future<ThreadFacts> facts = seen->get_future();
    pool.run([seen] { seen->set_value(currentThread()); });
    if (facts.wait_for(generous) != std::future_status::ready)
        return {};
    return facts.get();
}

qsizetype processThreads()
{
    return QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

bool settlesAt(const WorkerPool &pool, std::size_t threads)
{
    return waitUntil([&] { return pool.threadCount() == threads && pool.idleCount() == threads; });
}

} // namespace

TEST(WorkerPoolTest, StartsTheKeptThreadsAheadAndRunsEveryJobOnOneOfThem)
{
    WorkerPool pool;
    pool.keep(3);
    ASSERT_TRUE(settlesAt(pool, 3));

    std::set<pid_t> used;
    for (int i = 0; i < 10; ++i) {
        // The job's answer comes before its thread is idle again; a job sent in between would rightly
        // get a thread of its own.
        ASSERT_TRUE(settlesAt(pool, 3));
        const ThreadFacts facts = runAndWait(pool);
        ASSERT_NE(facts.id, 0) << "the job never ran";
        used.insert(facts.id);
        EXPECT_EQ(facts.nice, std::min(::getpriority(PRIO_PROCESS, id_t(::getpid())) + 10, 19))
            << "below the window's priority";
        // A sanitizer may add room of its own; the default would be 8 MiB.
        EXPECT_GE(facts.stackBytes, WorkerPool::stackBytes);
        EXPECT_LT(facts.stackBytes, 2 * WorkerPool::stackBytes);
    }
    EXPECT_LE(used.size(), 3U) << "each job found a kept thread idle";
    EXPECT_EQ(pool.threadCount(), 3U);
}

TEST(WorkerPoolTest, GrowsForWorkBeyondTheKeptCountAndShrinksBackAfterIt)
{
    WorkerPool pool;
    pool.keep(1);
    ASSERT_TRUE(settlesAt(pool, 1));

    constexpr int jobs = 5;
    std::atomic<int> running = 0;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    for (int i = 0; i < jobs; ++i) {
        pool.run([&running, released] {
            ++running;
            released.wait_for(generous);
        });
    }
    // All of them at once: none waits behind a busy thread.
    EXPECT_TRUE(waitUntil([&] { return running == jobs; }));
    EXPECT_EQ(pool.threadCount(), std::size_t(jobs));
    release.set_value();

    EXPECT_TRUE(settlesAt(pool, 1));
}

TEST(WorkerPoolTest, AThreadWhoseJobThrewServesTheNextJob)
{
    WorkerPool pool;
    pool.keep(1);
    ASSERT_TRUE(settlesAt(pool, 1));
    const pid_t before = runAndWait(pool).id;

    std::promise<void> thrown;
    pool.run([&thrown] {
        thrown.set_value();
        throw std::runtime_error("a failing job");
    });
    ASSERT_EQ(thrown.get_future().wait_for(generous), std::future_status::ready);
    ASSERT_TRUE(settlesAt(pool, 1));

    EXPECT_EQ(runAndWait(pool).id, before);
}

TEST(WorkerPoolTest, DestructionWaitsForRunningWorkAndEndsEveryThread)
{
    const qsizetype threadsBefore = processThreads();
    auto pool = std::make_unique<WorkerPool>();
    pool->keep(4);
    ASSERT_TRUE(settlesAt(*pool, 4));

    std::promise<void> started;
    std::promise<void> release;
    std::atomic<bool> ended = false;
    pool->run([&, released = release.get_future().share()] {
        started.set_value();
        released.wait_for(generous);
        ended = true;
    });
    ASSERT_EQ(started.get_future().wait_for(generous), std::future_status::ready);

    std::atomic<bool> endedWhenDestroyed = false;
    std::thread destroyer([&] {
        pool.reset();
        endedWhenDestroyed = ended.load();
    });
    release.set_value();
    destroyer.join();

    EXPECT_TRUE(endedWhenDestroyed) << "the pool went while its work still ran";
    // Only the last steps of the ending threads may still be under way.
    EXPECT_TRUE(waitUntil([&] { return processThreads() <= threadsBefore; }));
}

TEST(WorkerPoolTest, KeepingFewerLetsTheIdleThreadsBeyondTheCountEnd)
{
    WorkerPool pool;
    pool.keep(4);
    ASSERT_TRUE(settlesAt(pool, 4));

    pool.keep(2);
    EXPECT_TRUE(settlesAt(pool, 2));
    pool.keep(0);
    EXPECT_TRUE(settlesAt(pool, 0));

    // With none kept, work still gets a thread of its own.
    EXPECT_NE(runAndWait(pool).id, 0);
    EXPECT_TRUE(settlesAt(pool, 0));
}
