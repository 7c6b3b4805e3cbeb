/*
 * Keeps one process-wide set of limits behind a mutex, so every run reads a whole copy.
 */
#include "engine/RetryLimits.h"

#include <mutex>

namespace {

std::mutex limitsLock;
RetryLimits limits;

} // namespace

RetryLimits RetryLimits::current()
{
    const std::lock_guard guard(limitsLock);
    return limits;
}

void RetryLimits::setForTesting(const RetryLimits &shortened)
{
    const std::lock_guard guard(limitsLock);
    limits = shortened;
}
