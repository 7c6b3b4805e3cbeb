/*
 * Gives a connection's completed share, counting a known zero total as done and clamping overshoot
 * to one.
 */
#include "records/ConnectionProgress.h"

#include <algorithm>

std::optional<double> ConnectionProgress::fraction() const
{
    if (!totalBytes)
        return std::nullopt;
    if (*totalBytes == 0)
        return 1.0;
    return std::clamp(double(downloadedBytes) / double(*totalBytes), 0.0, 1.0);
}
