#include "http/RequestLifetime.h"

#include "errors/CancellationError.h"
#include "errors/DownloadError.h"
#include "http/HttpLog.h"
#include "http/HttpResponse.h"
#include "errors/TransportError.h"
#include "http/TransportTimeouts.h"

#include <curl/curl.h>

#include <chrono>
#include <new>
#include <optional>
#include <utility>

namespace {

constexpr char allowedProtocols[] = "http,https";
/// Some servers refuse a request that names no client.
constexpr char userAgent[] = "Orvella/" ORVELLA_VERSION;
/// A longer chain is taken for a loop.
constexpr long maximumRedirects = 16;
/// libcurl's receive buffer, the most of a body ever held in memory; larger than its default
/// to cut the calls per mebibyte.
constexpr long receiveBufferBytes = 256 * 1024;
/// The wait between looks at a quiet connection; a stop request wakes the wait at once.
constexpr int pollMilliseconds = 1000;
/// How long a request whose result is in may still read the rest of a response, which keeps its
/// connection open for the next request; then the request ends and the connection closes.
constexpr std::chrono::milliseconds lingerLimit{1000};
constexpr int lingerPollMilliseconds = 50;

void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isHttp(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

struct EasyCleanup
{
    void operator()(CURL *easy) const { curl_easy_cleanup(easy); }
};

struct MultiCleanup
{
    void operator()(CURLM *multi) const { curl_multi_cleanup(multi); }
};

struct HeaderListCleanup
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

CURLcode finishedResult(CURLM *multi)
{
    int queued = 0;
    while (CURLMsg *message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE)
            return message->data.result;
    }
    return CURLE_OK;
}

} // namespace

/// The libcurl side of one request: its own easy handle, driven through a private multi
/// handle so that a stop request can wake the wait for the network.
struct RequestLifetime::Transfer
{
    Transfer(const QUrl &url, const QList<QByteArray> &headers, ConnectionShare::Lease connections,
             RequestLifetime *request);
    ~Transfer() { curl_multi_remove_handle(multi.get(), easy.get()); }

    // Declared first, so it is released only after the handle that used it has gone.
    ConnectionShare::Lease connections;
    std::unique_ptr<curl_slist, HeaderListCleanup> headerList;
    std::unique_ptr<CURL, EasyCleanup> easy{curl_easy_init()};
    std::unique_ptr<CURLM, MultiCleanup> multi{curl_multi_init()};
    char errorText[CURL_ERROR_SIZE] = {};

private:
    void setHeaders(const QList<QByteArray> &headers);
    void setTimeouts();
};

RequestLifetime::Transfer::Transfer(const QUrl &url, const QList<QByteArray> &headers, ConnectionShare::Lease lease,
                                    RequestLifetime *request)
    : connections(std::move(lease))
{
    if (!easy || !multi)
        throw std::bad_alloc();
    CURL *handle = easy.get();
    setHeaders(headers);
    if (CURLSH *share = connections.handle())
        curl_easy_setopt(handle, CURLOPT_SHARE, share);
    curl_easy_setopt(handle, CURLOPT_URL, url.toEncoded().constData());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, userAgent);
    // Only HTTP and HTTPS, also after a redirect: a redirect elsewhere fails instead.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, allowedProtocols);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, allowedProtocols);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, maximumRedirects);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // A stop during a name lookup must not wait for the resolver thread to finish.
    curl_easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, receiveBufferBytes);
    // A proxy's answer to CONNECT is not the server's response.
    curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &RequestLifetime::receiveHeaderLine);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, request);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &RequestLifetime::receiveBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, request);
    // Every encoding libcurl knows; the request's own "Accept-Encoding: identity" still goes out.
    if (request->m_decodesBody)
        curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    setTimeouts();
    curl_multi_add_handle(multi.get(), handle);
}

void RequestLifetime::Transfer::setHeaders(const QList<QByteArray> &headers)
{
    curl_slist *list = nullptr;
    for (const QByteArray &header : headers) {
        curl_slist *extended = curl_slist_append(list, header.constData());
        if (!extended) {
            curl_slist_free_all(list);
            throw std::bad_alloc();
        }
        list = extended;
    }
    headerList.reset(list);
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, list);
}

void RequestLifetime::Transfer::setTimeouts()
{
    const TransportTimeouts timeouts = TransportTimeouts::current();
    CURL *handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, long(timeouts.connect.count()));
    // Idle means slower than one byte a second for the whole idle time.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, long(timeouts.idle.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, long(timeouts.request.count()));
}

RequestLifetime::RequestLifetime(std::shared_ptr<ConnectionShare> connections)
    : m_connections(std::move(connections))
{
    initialiseCurl();
}

RequestLifetime::~RequestLifetime() = default;

void RequestLifetime::cancel()
{
    const std::lock_guard guard(m_lock);
    m_cancelled = true;
    // Under the lock, so the multi handle cannot be cleaned up meanwhile.
    if (m_transfer)
        curl_multi_wakeup(m_transfer->multi.get());
}

void RequestLifetime::begin(const QUrl &url, const QList<QByteArray> &headers, std::stop_token stop)
{
    const std::stop_callback onStop(stop, [this] { cancel(); });
    if (start(url, headers)) {
        const std::exception_ptr error = drive();
        endTransfer();
        didComplete(error);
    }
    deliverResult();
}

void RequestLifetime::complete(std::exception_ptr result)
{
    const std::lock_guard guard(m_lock);
    if (m_finished)
        return;
    m_finished = true;
    m_result = std::move(result);
}

bool RequestLifetime::didReceiveData(QByteArrayView)
{
    return false;
}

bool RequestLifetime::start(const QUrl &url, const QList<QByteArray> &headers)
{
    std::unique_lock lock(m_lock);
    if (m_cancelled) {
        lock.unlock();
        complete(std::make_exception_ptr(CancellationError()));
        return false;
    }
    if (!isHttp(url)) {
        // Another scheme never yields an HTTP response.
        lock.unlock();
        complete(std::make_exception_ptr(DownloadError::invalidURL()));
        return false;
    }
    m_transfer = std::make_unique<Transfer>(url, headers, ConnectionShare::lease(m_connections), this);
    return true;
}

std::exception_ptr RequestLifetime::drive()
{
    CURLM *multi = m_transfer->multi.get();
    std::optional<std::chrono::steady_clock::time_point> settled;
    int running = 1;
    while (running > 0) {
        if (isCancelled())
            return std::make_exception_ptr(TransportError::cancelled());
        if (!settled && isFinished())
            settled = std::chrono::steady_clock::now();
        if (settled && std::chrono::steady_clock::now() - *settled > lingerLimit)
            return nullptr;
        CURLMcode status = curl_multi_perform(multi, &running);
        if (status == CURLM_OK && running > 0)
            status = curl_multi_poll(multi, nullptr, 0, settled ? lingerPollMilliseconds : pollMilliseconds, nullptr);
        if (status != CURLM_OK)
            return std::make_exception_ptr(
                TransportError(TransportError::Code::other, QString::fromUtf8(curl_multi_strerror(status))));
    }
    return transportError(finishedResult(multi));
}

std::exception_ptr RequestLifetime::transportError(CURLcode result) const
{
    // A body that ends before its announced length: what was received stays usable.
    if (result == CURLE_PARTIAL_FILE)
        return std::make_exception_ptr(DownloadError::truncated());
    if (result == CURLE_OK) {
        // libcurl stopped at a response it did not treat as the last one: nothing to judge.
        if (!m_responseJudged)
            return std::make_exception_ptr(TransportError::fromCurl(CURLE_GOT_NOTHING, 0, nullptr));
        return nullptr;
    }
    long osErrno = 0;
    curl_easy_getinfo(m_transfer->easy.get(), CURLINFO_OS_ERRNO, &osErrno);
    return std::make_exception_ptr(TransportError::fromCurl(result, osErrno, m_transfer->errorText));
}

bool RequestLifetime::isCancelled()
{
    const std::lock_guard guard(m_lock);
    return m_cancelled;
}

bool RequestLifetime::isFinished()
{
    const std::lock_guard guard(m_lock);
    return m_finished;
}

void RequestLifetime::endTransfer()
{
    std::unique_ptr<Transfer> ended;
    {
        const std::lock_guard guard(m_lock);
        ended = std::move(m_transfer);
    }
}

void RequestLifetime::deliverResult()
{
    std::exception_ptr result;
    {
        const std::lock_guard guard(m_lock);
        Q_ASSERT(m_finished);
        result = m_result;
    }
    if (result)
        std::rethrow_exception(result);
}

size_t RequestLifetime::receiveHeaderLine(char *data, size_t size, size_t count, void *request)
{
    auto *self = static_cast<RequestLifetime *>(request);
    const size_t length = size * count;
    try {
        return self->takeHeaderLine(QByteArrayView(data, qsizetype(length))) ? length : 0;
    } catch (...) {
        self->complete(std::current_exception());
        return 0;
    }
}

size_t RequestLifetime::receiveBody(char *data, size_t size, size_t count, void *request)
{
    auto *self = static_cast<RequestLifetime *>(request);
    const size_t length = size * count;
    // A body before the final response is one libcurl skips; none of it is kept.
    if (!self->m_responseJudged)
        return length;
    try {
        return self->didReceiveData(QByteArrayView(data, qsizetype(length))) ? length : CURL_WRITEFUNC_ERROR;
    } catch (...) {
        self->complete(std::current_exception());
        return CURL_WRITEFUNC_ERROR;
    }
}

bool RequestLifetime::takeHeaderLine(QByteArrayView line)
{
    // Trailers after the body, if any, do not reopen the judged response.
    if (m_responseJudged || !m_headers.addLine(line))
        return true;
    CURL *handle = m_transfer->easy.get();
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (!m_headers.isFinal(status))
        return true;
    m_responseJudged = true;
    const char *finalUrl = nullptr;
    curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &finalUrl);
    qCDebug(httpLog) << "response" << status << "from" << finalUrl;
    return didReceiveResponse(m_headers.response(status, QUrl::fromEncoded(finalUrl, QUrl::StrictMode)));
}
