#include "engine/TransferTask.h"

#include "engine/BackgroundPriority.h"
#include "engine/EngineLink.h"

#include <thread>

TransferTask::TransferTask(std::shared_ptr<EngineLink> link, Body body)
{
    link->workerStarted();
    try {
        std::thread([link, body = std::move(body), stop = m_stop.get_token()] {
            // The segment threads it starts inherit the lower priority.
            lowerThreadPriority();
            body(stop);
            link->workerFinished();
        }).detach();
    } catch (...) {
        link->workerFinished();
        throw;
    }
}

void TransferTask::cancel()
{
    m_stop.request_stop();
}
