#include "records/VideoStreamProgress.h"

#include <algorithm>

std::optional<double> VideoStreamProgress::fraction() const
{
    if (finished)
        return 1.0;
    if (!totalBytes || *totalBytes <= 0)
        return std::nullopt;
    return std::min(double(downloadedBytes) / double(*totalBytes), 1.0);
}
