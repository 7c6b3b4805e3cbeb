#include "engine/TransferTask.h"

#include "engine/EngineLink.h"
#include "engine/WorkerPool.h"

#include <QScopeGuard>

TransferTask::TransferTask(WorkerPool &pool, std::shared_ptr<EngineLink> link, Body body)
{
    link->workerStarted();
    try {
        pool.run([link, body = std::move(body), stop = m_stop.get_token()] {
            // Counted as finished also when the body throws, or the engine would wait for it forever.
            const auto finished = qScopeGuard([&link] { link->workerFinished(); });
            body(stop);
        });
    } catch (...) {
        link->workerFinished();
        throw;
    }
}

void TransferTask::cancel()
{
    m_stop.request_stop();
}
