#pragma once

#include "engine/RetryLimits.h"

#include <chrono>
#include <exception>
#include <optional>

/// Decides whether a run tries again after a failure, and after what pause. An outage or a busy
/// server is waited out with a growing pause for a limited time; any other transient failure is
/// retried twice; a try that moved bytes forward starts both counts afresh.
class RetryBudget
{
public:
    using Clock = std::chrono::steady_clock;

    enum class Cause {
        /// The host could not be reached or the connection to it broke.
        outage,
        /// The server answered 429 or 503: it asks for time.
        busy,
        /// Another failure that a new try may mend: a short body, a changed file, a server error.
        transient,
    };

    struct Retry
    {
        Cause cause;
        std::chrono::milliseconds pause;
        /// Which of the two retries of a transient failure this is; 0 for the other causes.
        int number = 0;
    };

    /// The retries of a transient failure that moves nothing forward.
    static constexpr int transientRetries = 2;

    explicit RetryBudget(const RetryLimits &limits = RetryLimits::current());

    /// Why `error` is worth another try; none when it is not.
    [[nodiscard]] static std::optional<Cause> causeOf(const std::exception_ptr &error);

    /// The retry after a try that failed with `error` at `now`; none once the limits are spent.
    /// `progressed`: the try moved bytes forward.
    [[nodiscard]] std::optional<Retry> next(const std::exception_ptr &error, bool progressed, Clock::time_point now);
    /// The machine was offline for `offline` of the last pause: that time does not count
    /// toward the outage's limit.
    void excuse(Clock::duration offline);

private:
    [[nodiscard]] std::chrono::milliseconds growingPause();

    RetryLimits m_limits;
    int m_retries = 0;
    /// When the outage or the busy spell began; none while there is none.
    std::optional<Clock::time_point> m_waitingSince;
    std::chrono::milliseconds m_nextPause;
};
