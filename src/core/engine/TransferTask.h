#pragma once

#include <functional>
#include <memory>
#include <stop_token>

class EngineLink;

/// One running transfer: a worker thread with its own stop source.
///
/// The thread is not joined by its owner: it reports its end to the engine through the
/// link, and the engine waits on the link's worker count when it is destroyed.
class TransferTask
{
public:
    using Body = std::function<void(std::stop_token)>;

    TransferTask(std::shared_ptr<EngineLink> link, Body body);

    /// Asks the work to stop; it notices at its next check, wait or request.
    void cancel();

private:
    std::stop_source m_stop;
};
