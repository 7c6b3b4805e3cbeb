#include "engine/WorkerPool.h"

#include "engine/BackgroundPriority.h"

#include <cstdlib>
#include <memory>
#include <pthread.h>
#include <system_error>
#include <tuple>
#include <utility>

struct WorkerPool::Start
{
    WorkerPool *pool;
    Job job;
};

WorkerPool::WorkerPool() = default;

WorkerPool::~WorkerPool()
{
    std::unique_lock lock(m_mutex);
    m_stopping = true;
    m_work.notify_all();
    m_gone.wait(lock, [this] { return m_threads == 0; });
}

void WorkerPool::run(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        // Every queued job has an idle thread of its own that is about to take it.
        if (m_idle > m_jobs.size()) {
            m_jobs.push_back(std::move(job));
            m_work.notify_one();
            return;
        }
        ++m_threads;
    }
    startThread(std::move(job));
}

void WorkerPool::keep(std::size_t count)
{
    bool missing = false;
    {
        std::lock_guard lock(m_mutex);
        m_kept = count;
        // Idle threads beyond the new count end.
        m_work.notify_all();
        missing = m_threads < m_kept;
        if (missing)
            ++m_threads;
    }
    if (!missing)
        return;
    try {
        startThread([this] { startMissingThreads(); });
    } catch (const std::system_error &) {
        // Threads are started again when work needs them, and a failure then fails that work.
    }
}

std::size_t WorkerPool::threadCount() const
{
    std::lock_guard lock(m_mutex);
    return m_threads;
}

std::size_t WorkerPool::idleCount() const
{
    std::lock_guard lock(m_mutex);
    return m_idle;
}

void WorkerPool::startThread(Job job)
{
    auto start = std::make_unique<Start>(Start{this, std::move(job)});
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setstacksize(&attributes, stackBytes);
    // Nobody joins a thread: the pool's destructor waits for the count of threads instead.
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int error = ::pthread_create(&thread, &attributes, &WorkerPool::threadMain, start.get());
    ::pthread_attr_destroy(&attributes);
    if (error != 0) {
        std::lock_guard lock(m_mutex);
        --m_threads;
        m_gone.notify_all();
        throw std::system_error(error, std::generic_category());
    }
    std::ignore = start.release();
}

void *WorkerPool::threadMain(void *start)
{
    std::unique_ptr<Start> started(static_cast<Start *>(start));
    started->pool->serve(std::move(started->job));
    return nullptr;
}

void WorkerPool::serve(Job job)
{
    // Threads started by the work, and those the pool starts from here, inherit it.
    lowerThreadPriority();
    // Attaches the thread's malloc arena now rather than in the middle of its first work; read
    // through a volatile so that the pair is not left out.
    void *volatile block = std::malloc(1);
    std::free(block);
    for (;;) {
        if (job) {
            try {
                job();
            } catch (...) {
                // The thread stays usable; whoever handed the work over hears of its end its own way.
            }
            // What the work holds goes before the thread counts as idle again.
            job = nullptr;
        }
        std::unique_lock lock(m_mutex);
        job = nextJob(lock);
        if (!job)
            return;
    }
}

WorkerPool::Job WorkerPool::nextJob(std::unique_lock<std::mutex> &lock)
{
    ++m_idle;
    m_work.wait(lock, [this] { return !m_jobs.empty() || m_stopping || m_idle > m_kept; });
    --m_idle;
    if (!m_jobs.empty()) {
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        return job;
    }
    --m_threads;
    m_gone.notify_all();
    return nullptr;
}

void WorkerPool::startMissingThreads()
{
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping || m_threads >= m_kept)
                return;
            ++m_threads;
        }
        try {
            startThread(nullptr);
        } catch (const std::system_error &) {
            return;
        }
    }
}
