/*
 * Sorts a failed try's exception into a cause and turns it into the next retry and its pause,
 * keeping the count and clock of one run. Transient failures get a limited number of retries, with
 * a pause of one second per retry number. Outages and busy answers share one clock that starts at
 * their first failure. They pause as the server asks, capped, or with a doubling pause, and never
 * longer than what is left of the outage limit. A try that moved bytes resets the count, the clock
 * and the pause before the failure is judged.
 */
#include "engine/RetryBudget.h"

#include "errors/DownloadError.h"
#include "errors/TransportError.h"

#include <algorithm>

namespace {

using Cause = RetryBudget::Cause;

std::optional<Cause> causeOfStatus(qint64 status)
{
    // Both are tested before the range below, so a 503 counts as busy and not transient.
    if (status == 429 || status == 503)
        return Cause::busy;
    // Any other status, such as a 404, has no cause and ends the retries.
    if (status == 408 || status >= 500)
        return Cause::transient;
    return std::nullopt;
}

std::optional<std::chrono::seconds> serverWait(const std::exception_ptr &error)
{
    try {
        // The rethrow lets the DownloadError's own wait be read; any other type gives no server
        // wait.
        std::rethrow_exception(error);
    } catch (const DownloadError &failure) {
        return failure.retryAfter();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

RetryBudget::RetryBudget(const RetryLimits &limits)
    : m_limits(limits)
    , m_nextPause(limits.firstPause)
{
}

std::optional<RetryBudget::Cause> RetryBudget::causeOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DownloadError &failure) {
        switch (failure.kind()) {
        case DownloadError::Kind::http:
            return causeOfStatus(failure.statusCode());
        case DownloadError::Kind::changedResource:
        case DownloadError::Kind::truncated:
            return Cause::transient;
        default:
            return std::nullopt;
        }
    } catch (const TransportError &failure) {
        using Code = TransportError::Code;
        switch (failure.code()) {
        case Code::timedOut:
        case Code::networkConnectionLost:
        case Code::notConnectedToInternet:
        case Code::cannotConnectToHost:
        case Code::dnsLookupFailed:
            return Cause::outage;
        default:
            return std::nullopt;
        }
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<RetryBudget::Retry> RetryBudget::next(const std::exception_ptr &error, bool progressed,
                                                    Clock::time_point now)
{
    // The reset comes first, so a try that moved bytes and then failed transiently starts again at
    // retry 1.
    if (progressed) {
        m_retries = 0;
        m_waitingSince.reset();
        m_nextPause = m_limits.firstPause;
    }
    const std::optional<Cause> cause = causeOf(error);
    if (!cause)
        return std::nullopt;
    if (*cause == Cause::transient) {
        // With two transient retries, the third failure in a row without progress gets none; the
        // two retries pause 1 s and then 2 s.
        if (m_retries == transientRetries)
            return std::nullopt;
        ++m_retries;
        return Retry{*cause, std::chrono::seconds(m_retries), m_retries};
    }
    if (!m_waitingSince)
        m_waitingSince = now;
    // Example: a 600 s limit with the wait begun 590 s ago leaves 10 s, so a 16 s pause shrinks to
    // 10 s; once 600 s have passed, the run gives up.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_limits.outage - (now - *m_waitingSince));
    if (left <= std::chrono::milliseconds::zero())
        return std::nullopt;
    // Only a busy answer consults Retry-After, and a granted wait leaves the doubling pause where
    // it was.
    const std::optional<std::chrono::seconds> asked = *cause == Cause::busy ? serverWait(error) : std::nullopt;
    const std::chrono::milliseconds pause =
        asked ? std::min<std::chrono::milliseconds>(*asked, m_limits.longestServerWait) : growingPause();
    return Retry{*cause, std::min(pause, left)};
}

void RetryBudget::excuse(Clock::duration offline)
{
    // Moving the start later shortens the counted time; with no spell under way nothing is
    // counted.
    if (m_waitingSince)
        *m_waitingSince += offline;
}

std::chrono::milliseconds RetryBudget::growingPause()
{
    // With the defaults the pauses run 1, 2, 4, 8, 16, 32, 60, 60 seconds.
    const std::chrono::milliseconds pause = m_nextPause;
    m_nextPause = std::min(m_nextPause * 2, m_limits.longestPause);
    return pause;
}
