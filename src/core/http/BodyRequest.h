#pragma once

#include "http/HttpResponse.h"
#include "http/RequestLifetime.h"

#include <QByteArray>
#include <QUrl>
#include <QtGlobal>

#include <chrono>
#include <optional>
#include <stop_token>

/// A GET whose body is read into memory whole: for a small document such as a feed, never for
/// a file. Only a successful response is taken, and only within the limits it is given.
class BodyRequest : public RequestLifetime
{
public:
    /// The final response after redirects and its body.
    struct Result
    {
        HttpResponse response;
        QByteArray body;
    };

    /// A body of more than `sizeLimit` bytes, or one still arriving `timeLimit` after the
    /// request began, fails the request.
    BodyRequest(qsizetype sizeLimit, std::chrono::seconds timeLimit);

    /// Runs the request once. Throws DownloadError for a status other than 2xx, DescribedError
    /// for a body over the size limit, TransportError (timed out past the time limit) and
    /// CancellationError when `stop` came first.
    [[nodiscard]] Result run(const QUrl &url, std::stop_token stop);

private:
    bool didReceiveResponse(const HttpResponse &response) override;
    bool didReceiveData(QByteArrayView chunk) override;
    void didComplete(std::exception_ptr transportError) override;

    const qsizetype m_sizeLimit;
    const std::chrono::seconds m_timeLimit;
    std::chrono::steady_clock::time_point m_deadline;
    std::optional<HttpResponse> m_response;
    QByteArray m_body;
};
