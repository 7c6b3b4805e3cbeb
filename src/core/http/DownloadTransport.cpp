#include "http/DownloadTransport.h"

#include "http/PartRequest.h"
#include "http/ProbeRequest.h"

RemoteFile DownloadTransport::probe(const QUrl &url, std::stop_token stop)
{
    return RemoteFile::fromResponse(ProbeRequest().run(url, std::move(stop)));
}

void DownloadTransport::transfer(const RemoteFile &remote, const DownloadSegment &segment, const QUrl &file,
                                 qint64 offset, const std::function<void(qint64)> &progress, std::stop_token stop)
{
    const std::optional<qint64> expected = segment.expectedBytes();
    if (expected && *expected == offset) {
        progress(offset);
        return;
    }
    PartRequest(remote, segment, file, offset, progress).run(std::move(stop));
}
