/*
 * One process-wide set of request limits behind a mutex; tests may replace it, and each request
 * reads a copy.
 */
#include "http/TransportTimeouts.h"

#include <mutex>

namespace {

std::mutex limitsLock;
TransportTimeouts limits;

} // namespace

TransportTimeouts TransportTimeouts::current()
{
    const std::lock_guard guard(limitsLock);
    // A copy, so a request keeps the limits it started with.
    return limits;
}

void TransportTimeouts::setForTesting(const TransportTimeouts &timeouts)
{
    const std::lock_guard guard(limitsLock);
    limits = timeouts;
}
