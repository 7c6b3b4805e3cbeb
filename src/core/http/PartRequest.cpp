#include "http/PartRequest.h"

#include "errors/CancellationError.h"
#include "http/ContentRange.h"
#include "errors/DownloadError.h"
#include "errors/FileError.h"
#include "http/HttpResponse.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds progressInterval{150};
// How much of the body may wait in the page cache before its write to the disk is started. The
// disk then writes while the network still delivers, and the flush at the end finds little left.
constexpr qint64 writeBackStep = 4 * 1024 * 1024;

QByteArray headerLine(const char *name, const QByteArray &value)
{
    return QByteArray(name) + ": " + value;
}

} // namespace

PartRequest::PartRequest(const RemoteFile &remote, const DownloadSegment &segment, const QUrl &file, qint64 offset,
                         std::function<void(qint64)> progress)
    : RequestLifetime(remote.connections)
    , m_remote(remote)
    , m_segment(segment)
    , m_file(file)
    , m_offset(offset)
    , m_progress(std::move(progress))
{
    if (remote.decodes)
        decodeBody();
}

PartRequest::~PartRequest()
{
    closeHandle();
}

void PartRequest::run(std::stop_token stop)
{
    if (stop.stop_requested())
        throw CancellationError();
    openPartFile();
    try {
        begin(m_remote.url, requestHeaders(), std::move(stop));
    } catch (...) {
        closeHandle();
        throw;
    }
    closeHandle();
}

bool PartRequest::didReceiveResponse(const HttpResponse &response)
{
    try {
        checkResponse(response);
        return true;
    } catch (const DownloadError &) {
        m_validationError = std::current_exception();
        return false;
    }
}

bool PartRequest::didReceiveData(QByteArrayView chunk)
{
    if (m_validationError)
        return false;
    const std::optional<qint64> most = limit();
    // Not even the part that would fit is kept: the server is not sending what was asked.
    if (most && m_offset + m_received + chunk.size() > *most) {
        m_validationError = std::make_exception_ptr(DownloadError::invalidRange());
        return false;
    }
    try {
        writeChunk(chunk);
    } catch (const FileError &) {
        m_validationError = std::current_exception();
        return false;
    }
    m_received += chunk.size();
    startWriteBack();
    reportThrottledProgress();
    return true;
}

void PartRequest::didComplete(std::exception_ptr transportError)
{
    m_progress(m_offset + m_received);
    if (m_handle >= 0 && ::fsync(m_handle) != 0)
        complete(std::make_exception_ptr(FileError::fromErrno(path())));
    else if (m_validationError)
        complete(m_validationError);
    else if (transportError)
        complete(transportError);
    else
        complete(byteCountResult());
}

bool PartRequest::isBounded() const
{
    return m_segment.end.has_value();
}

std::optional<qint64> PartRequest::limit() const
{
    return isBounded() ? m_segment.expectedBytes() : m_remote.size;
}

QList<QByteArray> PartRequest::requestHeaders() const
{
    QList<QByteArray> headers{"Accept-Encoding: identity"};
    if (isBounded()) {
        headers.append("Range: bytes=" + QByteArray::number(m_segment.start + m_offset) + '-'
                       + QByteArray::number(*m_segment.end));
        if (const std::optional<QByteArray> validator = m_remote.validatorBytes())
            headers.append(headerLine("If-Range", *validator));
    } else if (m_remote.etag && RemoteFile::isStrongETag(*m_remote.etag)) {
        headers.append(headerLine("If-Match", *m_remote.etagOnWire()));
    }
    return headers;
}

QString PartRequest::path() const
{
    return m_file.toLocalFile();
}

void PartRequest::checkResponse(const HttpResponse &response) const
{
    checkStatus(response);
    if (response.isEncoded() && !m_remote.asServed)
        throw DownloadError::encodedResponse();
    // A weak ETag is still compared: any other bytes mean another version.
    const std::optional<QByteArray> etag = response.headerBytes(u"ETag");
    if (m_remote.etag && etag && *etag != *m_remote.etagOnWire())
        throw DownloadError::changedResource();
}

void PartRequest::checkStatus(const HttpResponse &response) const
{
    const qint64 status = response.statusCode;
    if (!isBounded()) {
        if (status != 200)
            throw response.statusError();
    } else if (status == 206) {
        checkContentRange(response);
    } else if (status == 200 || status == 412) {
        // The server ignored If-Range or refused it: the file is not the one being continued.
        throw DownloadError::changedResource();
    } else {
        throw response.statusError();
    }
}

void PartRequest::checkContentRange(const HttpResponse &response) const
{
    const std::optional<ContentRange> range = ContentRange::parse(response.header(u"Content-Range"));
    const bool asked = range && range->start == m_segment.start + m_offset && range->end == *m_segment.end;
    if (!asked || !m_remote.size || range->total != *m_remote.size)
        throw DownloadError::invalidRange();
}

std::exception_ptr PartRequest::byteCountResult() const
{
    const std::optional<qint64> expected = limit();
    if (!expected || m_offset + m_received == *expected)
        return nullptr;
    return std::make_exception_ptr(DownloadError::truncated());
}

void PartRequest::openPartFile()
{
    const QByteArray name = QFile::encodeName(path());
    if (::access(name.constData(), F_OK) != 0) {
        const int created = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (created < 0)
            throw DownloadError::disk(QStringLiteral("Cannot create a partial download."));
        ::close(created);
    }
    m_handle = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    if (m_handle < 0)
        throw FileError::fromErrno(path());
    // Bytes past the offset were written by an earlier attempt but never counted.
    if (::ftruncate(m_handle, m_offset) != 0 || ::lseek(m_handle, 0, SEEK_END) < 0) {
        const FileError error = FileError::fromErrno(path());
        closeHandle();
        throw error;
    }
    m_writtenBack = m_offset;
}

void PartRequest::writeChunk(QByteArrayView chunk)
{
    while (!chunk.isEmpty()) {
        const ssize_t written = ::write(m_handle, chunk.data(), size_t(chunk.size()));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            throw FileError::fromErrno(path());
        chunk = chunk.sliced(written);
    }
}

/// Starts writing the newest bytes to the disk, without waiting for it, once a step's worth has
/// gathered. Only a head start for the flush at completion, which alone makes the bytes safe: a
/// failure here is left for that flush to find.
void PartRequest::startWriteBack()
{
    const qint64 end = m_offset + m_received;
    if (end - m_writtenBack < writeBackStep)
        return;
    ::sync_file_range(m_handle, m_writtenBack, end - m_writtenBack, SYNC_FILE_RANGE_WRITE);
    m_writtenBack = end;
}

void PartRequest::reportThrottledProgress()
{
    if (m_lastReported && std::chrono::steady_clock::now() - *m_lastReported <= progressInterval)
        return;
    m_lastReported = std::chrono::steady_clock::now();
    m_progress(m_offset + m_received);
}

void PartRequest::closeHandle()
{
    if (m_handle >= 0)
        ::close(m_handle);
    m_handle = -1;
}
