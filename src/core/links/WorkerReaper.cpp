/*
 * Joins handed-over workers on a background thread: reap() asks each to stop and queues it, run()
 * joins them one at a time, and waitUntilIdle() watches both the queue and the join count.
 */
#include "links/WorkerReaper.h"

WorkerReaper::WorkerReaper()
    : m_thread([this](std::stop_token stop) { run(std::move(stop)); })
{
}

WorkerReaper::~WorkerReaper()
{
    // run() ends only once a stop is requested and the queue is empty, so queued workers are still
    // joined first.
    m_thread.request_stop();
    m_thread.join();
}

WorkerReaper &WorkerReaper::shared()
{
    static WorkerReaper reaper;
    return reaper;
}

void WorkerReaper::reap(std::jthread worker)
{
    worker.request_stop();
    std::lock_guard lock(m_mutex);
    m_workers.push_back(std::move(worker));
    m_changed.notify_all();
}

bool WorkerReaper::waitUntilIdle(std::chrono::steady_clock::duration timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_workers.empty() && m_joining == 0; });
}

void WorkerReaper::run(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    // A stop still joins whatever was handed over before it: nothing may outlive the reaper.
    while (m_changed.wait(lock, stop, [this] { return !m_workers.empty(); })) {
        std::jthread worker = std::move(m_workers.front());
        m_workers.pop_front();
        ++m_joining;
        lock.unlock();
        // The lock is released while joining, so reap() and waitUntilIdle() are not held up by a
        // slow worker.
        worker.join();
        lock.lock();
        --m_joining;
        m_changed.notify_all();
    }
}
