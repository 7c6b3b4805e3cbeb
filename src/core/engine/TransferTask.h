#pragma once

#include <functional>
#include <memory>
#include <stop_token>

class EngineLink;
class WorkerPool;

/// One running transfer: work on a thread of the engine's pool, with its own stop source.
///
/// Its owner does not wait for the work: it reports its end to the engine through the link,
/// and the engine waits on the link's worker count when it is destroyed.
class TransferTask
{
public:
    using Body = std::function<void(std::stop_token)>;

    /// Throws std::system_error when the pool has no thread for it.
    TransferTask(WorkerPool &pool, std::shared_ptr<EngineLink> link, Body body);

    /// Asks the work to stop; it notices at its next check, wait or request.
    void cancel();

private:
    std::stop_source m_stop;
};
