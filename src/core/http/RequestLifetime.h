#pragma once

#include "http/ConnectionShare.h"
#include "http/ResponseHeaderCollector.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QUrl>

#include <curl/curl.h>

#include <exception>
#include <memory>
#include <mutex>
#include <stop_token>

/// The common base of the HTTP requests. Each instance sends one GET on a libcurl handle of
/// its own, drives it on the caller's thread, and hands exactly one result back, whatever
/// the callbacks and a concurrent cancellation race to deliver.
class RequestLifetime
{
public:
    RequestLifetime(const RequestLifetime &) = delete;
    RequestLifetime &operator=(const RequestLifetime &) = delete;

    /// Stops the request; callable from any thread. Before the request begins, nothing is
    /// sent and it fails with CancellationError; while it runs, it ends at once with a
    /// cancelled TransportError.
    void cancel();

protected:
    /// A request given `connections` goes over a connection from that cache when it can, and
    /// leaves its own there for the next request.
    explicit RequestLifetime(std::shared_ptr<ConnectionShare> connections = {});
    virtual ~RequestLifetime();

    /// Sends a GET to `url` with extra `headers` ("Name: value") and blocks until the result:
    /// returns on success, throws the failure. One call per instance; `stop` cancels.
    void begin(const QUrl &url, const QList<QByteArray> &headers, std::stop_token stop);

    /// Has the body decoded as it arrives when the server encodes it despite the request's
    /// "identity"; call before `begin`.
    void decodeBody() { m_decodesBody = true; }

    /// Records the request's result, no error meaning success. Only the first call counts.
    void complete(std::exception_ptr result);

    /// The final response's headers are in, no body byte yet: returns whether to take the body.
    virtual bool didReceiveResponse(const HttpResponse &response) = 0;
    /// One chunk of the body as libcurl hands it over: returns whether to go on.
    virtual bool didReceiveData(QByteArrayView chunk);
    /// The transfer is over. `transportError` is its failure: a TransportError, or
    /// DownloadError::truncated for a body that ended short of its announced length; none
    /// when it ended normally.
    virtual void didComplete(std::exception_ptr transportError) = 0;

private:
    struct Transfer;

    [[nodiscard]] bool start(const QUrl &url, const QList<QByteArray> &headers);
    [[nodiscard]] std::exception_ptr drive();
    [[nodiscard]] std::exception_ptr transportError(CURLcode result) const;
    [[nodiscard]] bool isCancelled();
    [[nodiscard]] bool isFinished();
    void endTransfer();
    void deliverResult();

    static size_t receiveHeaderLine(char *data, size_t size, size_t count, void *request);
    static size_t receiveBody(char *data, size_t size, size_t count, void *request);
    bool takeHeaderLine(QByteArrayView line);

    const std::shared_ptr<ConnectionShare> m_connections;
    bool m_decodesBody = false;
    std::mutex m_lock;
    std::exception_ptr m_result;
    std::unique_ptr<Transfer> m_transfer;
    bool m_cancelled = false;
    bool m_finished = false;
    // Only the caller's thread touches these, inside libcurl's callbacks.
    ResponseHeaderCollector m_headers;
    bool m_responseJudged = false;
};
