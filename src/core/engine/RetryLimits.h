#pragma once

#include <chrono>

/// How long a run keeps trying while the network or the server is away.
struct RetryLimits
{
    /// The first pause after an outage or a busy answer; each next pause doubles.
    std::chrono::milliseconds firstPause{1'000};
    /// The longest pause between two tries.
    std::chrono::milliseconds longestPause{60'000};
    /// How long an outage may last, counted from its first failure, before the run gives up.
    std::chrono::milliseconds outage{600'000};
    /// The longest wait that a server's Retry-After is granted.
    std::chrono::milliseconds longestServerWait{300'000};

    /// The limits that runs use now.
    [[nodiscard]] static RetryLimits current();
    /// Lets a test shorten the limits; the application keeps the defaults.
    static void setForTesting(const RetryLimits &limits);
};
