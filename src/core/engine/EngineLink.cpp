#include "engine/EngineLink.h"

#include "engine/TransferHost.h"

#include <QCoreApplication>
#include <QMetaObject>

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
    struct Outcome
    {
        bool done = false;
        bool ran = false;
    };
    auto outcome = std::make_shared<Outcome>();
    auto self = shared_from_this();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, outcome, step = std::move(step)] {
            const bool ran = self->runOnMainThread(step);
            std::lock_guard lock(self->m_mutex);
            outcome->ran = ran;
            outcome->done = true;
            self->m_changed.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return outcome->done || !m_engine; });
    return outcome->done && outcome->ran;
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
    m_changed.notify_all();
}

void EngineLink::workerStarted()
{
    std::lock_guard lock(m_mutex);
    ++m_workers;
}

void EngineLink::workerFinished()
{
    std::lock_guard lock(m_mutex);
    --m_workers;
    m_changed.notify_all();
}

void EngineLink::waitForWorkers()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_workers == 0; });
}
