#pragma once

#include "records/DownloadItem.h"

#include <QString>
#include <QUuid>

#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>

class EngineLink;
class TransferHost;

/// What every transfer run shares: it runs on its task's worker thread, and every step that
/// reads or changes the library runs on the main thread through the engine link, where it
/// meets the engine as a TransferHost, after
/// checking that the run is still current: not cancelled, its run token still the item's,
/// the item still in the list.
class TransferRun
{
protected:
    TransferRun(std::shared_ptr<EngineLink> link, const QUuid &id, const QUuid &token, std::stop_token stop);

    /// Thrown inside a run that is no longer current: it ends without touching anything.
    struct NotCurrent
    {
    };

    /// The item as it stands now, on the main thread. Throws CancellationError when the run
    /// was cancelled and NotCurrent when its token or its item is gone.
    [[nodiscard]] DownloadItem currentItem(const TransferHost &host) const;
    /// `currentItem` from the worker thread.
    [[nodiscard]] DownloadItem check();
    /// Whether the run still owns its item: token current and item in the list.
    [[nodiscard]] bool ownsItem(const TransferHost &host) const;

    /// Runs `step` with the host on the main thread and hands back its result or its
    /// error. A gone engine throws NotCurrent.
    template <typename Step>
    auto onMainThread(Step step);

    std::shared_ptr<EngineLink> m_link;
    QUuid m_id;
    QUuid m_token;
    std::stop_token m_stop;
};

#include "engine/EngineLink.h"

template <typename Step>
auto TransferRun::onMainThread(Step step)
{
    using Result = std::invoke_result_t<Step, TransferHost &>;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
    const bool ran = m_link->invoke([&](TransferHost &host) {
        try {
            if constexpr (std::is_void_v<Result>)
                step(host);
            else
                result.emplace(step(host));
        } catch (...) {
            error = std::current_exception();
        }
    });
    if (!ran)
        throw NotCurrent{};
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<Result>)
        return std::move(*result);
}
