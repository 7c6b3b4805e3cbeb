#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

/// Joins worker threads that their owners must not wait for, on a thread of its own.
///
/// An owner on the main thread asks its workers to stop and hands them over here instead of
/// joining them, so a worker that winds down slowly (a helper that ignores interrupts is killed
/// only seconds later) never blocks the window. The process-wide reaper is destroyed at exit,
/// after every worker handed to it has been joined.
class WorkerReaper
{
public:
    WorkerReaper();
    WorkerReaper(const WorkerReaper &) = delete;
    WorkerReaper &operator=(const WorkerReaper &) = delete;
    /// Joins every worker handed over, then its own thread.
    ~WorkerReaper();

    /// The one reaper of this process.
    [[nodiscard]] static WorkerReaper &shared();

    /// Takes `worker` over and joins it once it ends. Returns at once.
    void reap(std::jthread worker);

    /// Blocks until every worker handed over so far has been joined, or `timeout` has passed;
    /// tells whether they all were.
    [[nodiscard]] bool waitUntilIdle(std::chrono::steady_clock::duration timeout);

private:
    void run(std::stop_token stop);

    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    // Guarded by m_mutex: the workers waiting to be joined, and whether one is being joined
    // meanwhile (it has left the queue, but the reaper is not idle yet).
    std::deque<std::jthread> m_workers;
    int m_joining = 0;
    // Last, so it starts after the fields above exist and is joined before they go.
    std::jthread m_thread;
};
