/*
 * Builds the two download operations from request objects. `probe` makes a fresh connection cache,
 * probes with it and stores it in the RemoteFile, so the first PartRequest reuses that connection.
 * `transfer` runs one PartRequest for a segment.
 */
#include "http/DownloadTransport.h"

#include "http/ConnectionShare.h"

#include "http/PartRequest.h"
#include "http/ProbeRequest.h"

#include <memory>
#include <utility>

RemoteFile DownloadTransport::probe(const QUrl &url, std::stop_token stop)
{
    auto connections = std::make_shared<ConnectionShare>();
    RemoteFile remote = RemoteFile::fromResponse(ProbeRequest(connections).run(url, std::move(stop)));
    remote.connections = std::move(connections);
    return remote;
}

RemoteFile DownloadTransport::probePlain(const QUrl &url, std::stop_token stop)
{
    // The refused body closes the connection, so there is none to hand on.
    return RemoteFile::fromPlainResponse(ProbeRequest().run(url, std::move(stop), ProbeRequest::Asking::whole));
}

void DownloadTransport::transfer(const RemoteFile &remote, const DownloadSegment &segment, const QUrl &file,
                                 qint64 offset, const std::function<void(qint64)> &progress, std::stop_token stop)
{
    const std::optional<qint64> expected = segment.expectedBytes();
    // No request is made when the expected count already equals the offset. A segment without an
    // expected count is always fetched.
    if (expected && *expected == offset) {
        progress(offset);
        return;
    }
    PartRequest(remote, segment, file, offset, progress).run(std::move(stop));
}
