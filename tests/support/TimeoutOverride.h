#pragma once

#include "http/TransportTimeouts.h"

/// Shortens the transport's time limits for one test and restores the defaults afterwards.
class TimeoutOverride
{
public:
    explicit TimeoutOverride(const TransportTimeouts &timeouts) { TransportTimeouts::setForTesting(timeouts); }
    ~TimeoutOverride() { TransportTimeouts::setForTesting({}); }

    TimeoutOverride(const TimeoutOverride &) = delete;
    TimeoutOverride &operator=(const TimeoutOverride &) = delete;
};
