#include "records/VideoProgress.h"

#include "records/Saturating.h"

#include <algorithm>

qint64 VideoProgress::downloadedBytes() const
{
    qint64 sum = 0;
    for (const VideoStreamProgress &stream : streams)
        sum = Saturating::add(sum, stream.downloadedBytes);
    return sum;
}

std::optional<qint64> VideoProgress::totalBytes() const
{
    if (streams.isEmpty())
        return std::nullopt;
    qint64 sum = 0;
    for (const VideoStreamProgress &stream : streams) {
        if (!stream.totalBytes)
            return std::nullopt;
        sum = Saturating::add(sum, *stream.totalBytes);
    }
    return sum;
}

std::optional<double> VideoProgress::fraction() const
{
    const auto isFinished = [](const VideoStreamProgress &stream) { return stream.finished; };
    if (!streams.isEmpty() && std::all_of(streams.begin(), streams.end(), isFinished))
        return 1.0;
    const std::optional<qint64> total = totalBytes();
    if (!total || *total <= 0)
        return std::nullopt;
    return std::min(double(downloadedBytes()) / double(*total), 1.0);
}
