/*
 * The checks a transfer run makes before it touches the library. Each one asks the engine, through
 * the run's token, whether the run still owns its item; the first two throw when it does not.
 */
#include "engine/TransferRun.h"

#include "errors/CancellationError.h"
#include "engine/TransferHost.h"

TransferRun::TransferRun(std::shared_ptr<EngineLink> link, const QUuid &id, const QUuid &token, std::stop_token stop)
    : m_link(std::move(link))
    , m_id(id)
    , m_token(token)
    , m_stop(std::move(stop))
{
}

DownloadItem TransferRun::currentItem(const TransferHost &host) const
{
    // The stop is checked before the token, so a cancelled run reports CancellationError even
    // while it still holds its item.
    if (m_stop.stop_requested())
        throw CancellationError();
    const DownloadItem *item = host.runItem(m_id, m_token);
    if (!item)
        throw NotCurrent{};
    // Returned by value, so the worker thread that called check holds its own copy and not a
    // pointer into the list.
    return *item;
}

DownloadItem TransferRun::check()
{
    return onMainThread([this](TransferHost &host) { return currentItem(host); });
}

bool TransferRun::ownsItem(const TransferHost &host) const
{
    return host.runItem(m_id, m_token) != nullptr;
}
