#pragma once

#include "records/DownloadSegment.h"
#include "http/RemoteFile.h"

#include <QUrl>
#include <QtGlobal>

#include <functional>
#include <stop_token>

/// The two HTTP operations of a download. Both block the calling thread until done.
namespace DownloadTransport {

/// Probes `url` and reads the server's facts from the final response; its connection stays
/// open in the result for the first transfer that follows. Throws DownloadError,
/// TransportError or CancellationError.
[[nodiscard]] RemoteFile probe(const QUrl &url, std::stop_token stop);
/// `probe` for a server that mishandles ranges or encodings: a plain GET whose headers give the
/// facts of a file fetched whole and kept as served.
[[nodiscard]] RemoteFile probePlain(const QUrl &url, std::stop_token stop);

/// Fetches the missing bytes of `segment` into its part `file`, which already holds `offset`
/// of them; `progress` receives the segment's byte count on the calling thread. A complete
/// bounded segment is only reported.
void transfer(const RemoteFile &remote, const DownloadSegment &segment, const QUrl &file, qint64 offset,
              const std::function<void(qint64)> &progress, std::stop_token stop);

} // namespace DownloadTransport
