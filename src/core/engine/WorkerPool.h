#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

/// Worker threads at the background priority, kept after their work for the next.
///
/// Starting a thread maps its stack, and its first allocations map a malloc arena: calls that
/// take the process's memory-map lock, which the window's thread needs too. A kept thread has both
/// already, so work handed to an idle one maps nothing. Threads beyond the kept count end when
/// their work does.
class WorkerPool
{
public:
    using Job = std::function<void()>;

    /// Ample for libcurl, OpenSSL and the file assembler, whose deepest use was measured at 42 KiB;
    /// the threads' default is 8 MiB.
    static constexpr std::size_t stackBytes = 512 * 1024;

    WorkerPool();
    /// Waits for the work already handed over, then for every thread to end.
    ~WorkerPool();

    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    /// Runs `job` on an idle thread, or on a new one when none is idle. Throws std::system_error
    /// when no thread can be started. An exception that leaves `job` is dropped.
    void run(Job job);
    /// How many idle threads to keep. Threads missing to that count are started in the background,
    /// by a thread of the pool, so that the caller maps nothing but that one thread.
    void keep(std::size_t count);

    /// Threads that exist, idle or busy.
    [[nodiscard]] std::size_t threadCount() const;
    /// Threads that wait for work.
    [[nodiscard]] std::size_t idleCount() const;

private:
    struct Start;

    static void *threadMain(void *start);
    /// Starts a thread that runs `job` first; its place in the thread count is already taken.
    void startThread(Job job);
    void serve(Job job);
    /// The next job for an idle thread; none when the thread should end.
    [[nodiscard]] Job nextJob(std::unique_lock<std::mutex> &lock);
    void startMissingThreads();

    mutable std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_gone;
    std::deque<Job> m_jobs;
    std::size_t m_threads = 0;
    std::size_t m_idle = 0;
    std::size_t m_kept = 0;
    bool m_stopping = false;
};
