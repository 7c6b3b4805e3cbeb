#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_set>

class TransferHost;

/// The bridge between the engine, which lives on the main thread, and its worker threads.
///
/// Workers never touch engine state themselves: they hand small steps to the main thread,
/// either waiting for them (`invoke`) or not (`post`), where a step meets the engine as the
/// runs' TransferHost. Once the engine detaches, every
/// pending and later step finds no engine, so workers wind down without waiting on a
/// main thread that is busy destroying the engine. The link also counts live workers so
/// the engine can wait for them on its way out.
class EngineLink : public std::enable_shared_from_this<EngineLink>
{
public:
    using Step = std::function<void(TransferHost &)>;

    explicit EngineLink(TransferHost *engine);

    /// Runs `step` on the main thread and waits for it. False when the engine is gone.
    bool invoke(Step step);
    /// Queues `step` for the main thread and returns at once; dropped when the engine is gone.
    void post(Step step);

    /// Main thread only: from now on no step reaches the engine.
    void detach();

    void workerStarted();
    void workerFinished();
    /// Blocks until every worker has finished.
    void waitForWorkers();

private:
    class Call;

    /// Runs on the main thread; false when the engine is already gone.
    bool runOnMainThread(const Step &step);

    // The main thread takes m_mutex only to detach: a worker holding it may wait long for a
    // core, and the window must not wait with it.
    std::mutex m_mutex;
    TransferHost *m_engine;
    std::atomic<int> m_workers = 0;
    /// The invoke calls whose workers wait, so that detaching can release them.
    std::unordered_set<std::shared_ptr<Call>> m_waiting;
};
