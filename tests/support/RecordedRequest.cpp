/*
 * Header lookup for a recorded request: both accessors share one linear, case-insensitive search,
 * and when a name repeats, the first pair in arrival order wins.
 */
#include "RecordedRequest.h"

#include <algorithm>

namespace {

auto findHeader(const QList<QPair<QByteArray, QByteArray>> &headers, QByteArrayView name)
{
    return std::find_if(headers.cbegin(), headers.cend(),
                        [name](const auto &header) { return name.compare(header.first, Qt::CaseInsensitive) == 0; });
}

} // namespace

QByteArray RecordedRequest::header(QByteArrayView name) const
{
    const auto found = findHeader(headers, name);
    return found == headers.cend() ? QByteArray() : found->second;
}

bool RecordedRequest::hasHeader(QByteArrayView name) const
{
    return findHeader(headers, name) != headers.cend();
}
