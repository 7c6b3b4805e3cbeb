#include "engine/TransferRun.h"

#include "errors/CancellationError.h"
#include "engine/DownloadManager.h"

TransferRun::TransferRun(std::shared_ptr<EngineLink> link, const QUuid &id, const QUuid &token,
                         std::stop_token stop)
    : m_link(std::move(link))
    , m_id(id)
    , m_token(token)
    , m_stop(std::move(stop))
{
}

DownloadItem TransferRun::currentItem(const DownloadManager &engine) const
{
    if (m_stop.stop_requested())
        throw CancellationError();
    if (!ownsItem(engine))
        throw NotCurrent{};
    return engine.m_items.at(*engine.index(m_id));
}

DownloadItem TransferRun::check()
{
    return onMainThread([this](DownloadManager &engine) { return currentItem(engine); });
}

bool TransferRun::ownsItem(const DownloadManager &engine) const
{
    return engine.isCurrent(m_id, m_token) && engine.index(m_id);
}
