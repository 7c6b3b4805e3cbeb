#include "engine/EngineLink.h"

#include "engine/TransferHost.h"

#include <QCoreApplication>
#include <QMetaObject>

/// One invoke's outcome, settled once by whichever comes first: the step on the main thread or
/// the engine detaching. Its worker waits on it alone, so settling it never waits for other workers.
class EngineLink::Call
{
public:
    enum Outcome : int { pending, ran, dropped };

    void settle(Outcome outcome)
    {
        int expected = pending;
        if (m_outcome.compare_exchange_strong(expected, outcome))
            m_outcome.notify_one();
    }

    Outcome wait()
    {
        m_outcome.wait(pending);
        return Outcome(m_outcome.load());
    }

private:
    std::atomic<int> m_outcome = pending;
};

EngineLink::EngineLink(TransferHost *engine)
    : m_engine(engine)
{
}

bool EngineLink::runOnMainThread(const Step &step)
{
    // Only the main thread clears m_engine, so reading it here needs no lock.
    if (!m_engine)
        return false;
    step(*m_engine);
    return true;
}

bool EngineLink::invoke(Step step)
{
    auto call = std::make_shared<Call>();
    {
        std::lock_guard lock(m_mutex);
        if (!m_engine)
            return false;
        m_waiting.insert(call);
    }
    auto self = shared_from_this();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, call, step = std::move(step)] { call->settle(self->runOnMainThread(step) ? Call::ran : Call::dropped); },
        Qt::QueuedConnection);

    const Call::Outcome outcome = call->wait();
    std::lock_guard lock(m_mutex);
    m_waiting.erase(call);
    return outcome == Call::ran;
}

void EngineLink::post(Step step)
{
    auto self = shared_from_this();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [self, step = std::move(step)] { self->runOnMainThread(step); },
        Qt::QueuedConnection);
}

void EngineLink::detach()
{
    std::lock_guard lock(m_mutex);
    m_engine = nullptr;
    for (const std::shared_ptr<Call> &call : m_waiting)
        call->settle(Call::dropped);
}

void EngineLink::workerStarted()
{
    ++m_workers;
}

void EngineLink::workerFinished()
{
    if (--m_workers == 0)
        m_workers.notify_all();
}

void EngineLink::waitForWorkers()
{
    for (int workers = m_workers; workers != 0; workers = m_workers)
        m_workers.wait(workers);
}
