/*
 * Exercises RetryBudget in two ways. causeOf sorts a failure into transient, busy, outage or not
 * retried. next turns successive failures into retries with a number and a pause, until a limit is
 * reached. Transient failures are counted, outages are bounded by the elapsed time passed in as
 * `now`, and a busy server's asked-for wait is capped. A `true` second argument to next means the
 * try moved bytes forward, and it starts the count or the outage afresh.
 */
#include "engine/RetryBudget.h"

#include "errors/DownloadError.h"
#include "errors/TransportError.h"

#include <gtest/gtest.h>

#include <QList>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Cause = RetryBudget::Cause;
using Clock = RetryBudget::Clock;

// Shared by several tests: a refused connection is an outage and a truncated body is transient, so
// each drives a different branch of next.
const std::exception_ptr refused =
    std::make_exception_ptr(TransportError(TransportError::Code::cannotConnectToHost, {}));
const std::exception_ptr shortBody = std::make_exception_ptr(DownloadError::truncated());

TEST(RetryBudgetTest, TellsWhyAFailureIsWorthAnotherTry)
{
    struct Case
    {
        const char *description;
        std::exception_ptr error;
        std::optional<Cause> cause;
    };
    using Code = TransportError::Code;
    // Each row pairs an error with its expected cause, and std::nullopt means causeOf finds it not
    // worth retrying. 503 and 429 read as busy, other 5xx and 408 as transient, and 404, 416 and
    // 499 not at all.
    const QList<Case> cases = {
        {"408", std::make_exception_ptr(DownloadError::http(408)), Cause::transient},
        {"500", std::make_exception_ptr(DownloadError::http(500)), Cause::transient},
        {"599", std::make_exception_ptr(DownloadError::http(599)), Cause::transient},
        {"503", std::make_exception_ptr(DownloadError::http(503)), Cause::busy},
        {"429", std::make_exception_ptr(DownloadError::http(429, 5s)), Cause::busy},
        {"404", std::make_exception_ptr(DownloadError::http(404)), std::nullopt},
        {"416", std::make_exception_ptr(DownloadError::http(416)), std::nullopt},
        {"499", std::make_exception_ptr(DownloadError::http(499)), std::nullopt},
        {"changed", std::make_exception_ptr(DownloadError::changedResource()), Cause::transient},
        {"truncated", shortBody, Cause::transient},
        {"disk", std::make_exception_ptr(DownloadError::disk(u"x"_s)), std::nullopt},
        {"invalid range", std::make_exception_ptr(DownloadError::invalidRange()), std::nullopt},
        {"encoded", std::make_exception_ptr(DownloadError::encodedResponse()), std::nullopt},
        {"timed out", std::make_exception_ptr(TransportError(Code::timedOut, {})), Cause::outage},
        {"lost", std::make_exception_ptr(TransportError(Code::networkConnectionLost, {})), Cause::outage},
        {"offline", std::make_exception_ptr(TransportError(Code::notConnectedToInternet, {})), Cause::outage},
        {"refused", refused, Cause::outage},
        {"no name", std::make_exception_ptr(TransportError(Code::dnsLookupFailed, {})), Cause::outage},
        {"cancelled", std::make_exception_ptr(TransportError(Code::cancelled, {})), std::nullopt},
        {"other", std::make_exception_ptr(TransportError(Code::other, {})), std::nullopt},
        {"runtime", std::make_exception_ptr(std::runtime_error("x")), std::nullopt},
    };
    for (const Case &testCase : cases) {
        // Names the failing case in gtest's output, since all rows share one assertion.
        SCOPED_TRACE(testCase.description);
        EXPECT_EQ(RetryBudget::causeOf(testCase.error), testCase.cause);
    }
}

TEST(RetryBudgetTest, RetriesATransientFailureTwiceUnlessBytesMovedForward)
{
    RetryBudget budget;
    const Clock::time_point now = Clock::now();
    // With default limits the transient pause doubles from 1s: the first retry waits 1s, the
    // second 2s, and a third failure without progress returns nothing.
    const auto first = budget.next(shortBody, false, now);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->number, 1);
    EXPECT_EQ(first->pause, 1s);
    const auto second = budget.next(shortBody, false, now);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->number, 2);
    EXPECT_EQ(second->pause, 2s);
    EXPECT_FALSE(budget.next(shortBody, false, now));

    // A try that moved forward starts the count afresh.
    RetryBudget progressing;
    // Passing true each time starts the count afresh, so every retry is number 1, even five in a
    // row.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const auto retry = progressing.next(shortBody, true, now);
        ASSERT_TRUE(retry);
        EXPECT_EQ(retry->number, 1);
    }
    // Progress does not make a 404 retryable.
    EXPECT_FALSE(progressing.next(std::make_exception_ptr(DownloadError::http(404)), true, now));
}

TEST(RetryBudgetTest, WaitsOutAnOutageWithAGrowingPauseUpToItsLimit)
{
    // The tests bear out these fields in order: the first pause, the cap on the growing pause, how
    // long failures may go on before giving up, and the cap on a server's asked-for wait.
    RetryBudget budget(RetryLimits{1s, 8s, 30s, 5s});
    Clock::time_point now = Clock::now();
    QList<std::chrono::milliseconds> pauses;
    // Moving `now` by each pause puts the failures at 0, 1, 3, 7, 15 and 23s. At 23s the 8s pause
    // would overrun 30s, so it is cut to 7s, and at 30s next returns nothing.
    while (const auto retry = budget.next(refused, false, now)) {
        EXPECT_EQ(retry->cause, Cause::outage);
        // Outage retries carry number 0: they are bounded by time, not counted.
        EXPECT_EQ(retry->number, 0);
        pauses.append(retry->pause);
        now += retry->pause;
    }
    // The last pause ends exactly at the limit, where the next failure gives up.
    EXPECT_EQ(pauses, (QList<std::chrono::milliseconds>{1s, 2s, 4s, 8s, 8s, 7s}));

    // Time spent offline does not count, and bytes that moved forward end the outage.
    RetryBudget excused(RetryLimits{1s, 8s, 10s, 5s});
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(excused.next(refused, false, start));
    // The excused hour is taken off the elapsed time. At start+1h+5s only 5s of the 10s limit have
    // passed, and at start+1h+10s the limit is reached.
    excused.excuse(1h);
    EXPECT_TRUE(excused.next(refused, false, start + 1h + 5s));
    EXPECT_FALSE(excused.next(refused, false, start + 1h + 10s));
    // Progress restarts the outage, so the pause falls back to the first 1s even past the limit.
    const auto afresh = excused.next(refused, true, start + 1h + 10s);
    ASSERT_TRUE(afresh);
    EXPECT_EQ(afresh->pause, 1s);
}

TEST(RetryBudgetTest, ABusyServerIsGivenTheWaitItAsksForUpToTheLongest)
{
    RetryBudget budget(RetryLimits{1s, 60s, 600s, 300s});
    const Clock::time_point now = Clock::now();
    // A 503 with a 5s Retry-After gets exactly that pause, while a 429 asking for an hour is cut
    // to the 300s cap.
    const auto asked = budget.next(std::make_exception_ptr(DownloadError::http(503, 5s)), false, now);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->cause, Cause::busy);
    EXPECT_EQ(asked->pause, 5s);
    const auto tooLong = budget.next(std::make_exception_ptr(DownloadError::http(429, 3600s)), false, now);
    ASSERT_TRUE(tooLong);
    EXPECT_EQ(tooLong->pause, 300s);
    // Without a Retry-After, the growing pause.
    EXPECT_EQ(budget.next(std::make_exception_ptr(DownloadError::http(503)), false, now)->pause, 1s);
    EXPECT_EQ(budget.next(std::make_exception_ptr(DownloadError::http(503)), false, now)->pause, 2s);
    EXPECT_FALSE(budget.next(std::make_exception_ptr(DownloadError::http(503)), false, now + 600s));
}

} // namespace
