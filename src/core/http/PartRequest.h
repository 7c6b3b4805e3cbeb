#pragma once

#include "records/DownloadSegment.h"
#include "http/RemoteFile.h"
#include "http/RequestLifetime.h"

#include <QUrl>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

/// Fetches one segment of a remote file into its part file, after the bytes the file already
/// holds. Before taking the body it checks that the server serves the asked range of the same
/// version; it never takes more bytes than the segment holds.
class PartRequest : public RequestLifetime
{
public:
    /// `offset` bytes of the segment are already in `file`: between 0 and the segment's size
    /// for a bounded segment, 0 for an open one. `progress` receives offset plus received.
    PartRequest(const RemoteFile &remote, const DownloadSegment &segment, const QUrl &file, qint64 offset,
                std::function<void(qint64)> progress);
    ~PartRequest() override;

    /// Runs the request once. Throws CancellationError, DownloadError, FileError or
    /// TransportError; whatever was written stays in the part file.
    void run(std::stop_token stop);

private:
    bool didReceiveResponse(const HttpResponse &response) override;
    bool didReceiveData(QByteArrayView chunk) override;
    void didComplete(std::exception_ptr transportError) override;

    [[nodiscard]] bool isBounded() const;
    /// The most bytes the segment can hold; none for an open segment of unknown size.
    [[nodiscard]] std::optional<qint64> limit() const;
    [[nodiscard]] QList<QByteArray> requestHeaders() const;
    [[nodiscard]] QString path() const;
    void checkResponse(const HttpResponse &response) const;
    void checkStatus(const HttpResponse &response) const;
    void checkContentRange(const HttpResponse &response) const;
    [[nodiscard]] std::exception_ptr byteCountResult() const;
    void openPartFile();
    void writeChunk(QByteArrayView chunk);
    void startWriteBack();
    void reportThrottledProgress();
    void closeHandle();

    const RemoteFile m_remote;
    const DownloadSegment m_segment;
    const QUrl m_file;
    const qint64 m_offset;
    const std::function<void(qint64)> m_progress;
    int m_handle = -1;
    qint64 m_received = 0;
    /// Where in the part file the disk's write-back was last started up to.
    qint64 m_writtenBack = 0;
    std::optional<std::chrono::steady_clock::time_point> m_lastReported;
    std::exception_ptr m_validationError;
};
