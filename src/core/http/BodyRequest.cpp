/*
 * Fetches one HTTP body into memory under a size cap and an overall time limit. run sets the
 * deadline and starts the transfer through begin. The callbacks refuse a status outside 200–299, a
 * declared or accumulated length over the cap, or data arriving after the deadline. Each refusal
 * calls complete with an error and returns false.
 */
#include "http/BodyRequest.h"

#include "errors/DescribedError.h"
#include "errors/DownloadError.h"
#include "errors/TransportError.h"

#include <curl/curl.h>

#include <utility>

namespace {

std::exception_ptr tooLarge()
{
    return std::make_exception_ptr(DescribedError(QStringLiteral("The server's answer is too large.")));
}

} // namespace

BodyRequest::BodyRequest(qsizetype sizeLimit, std::chrono::seconds timeLimit)
    : m_sizeLimit(sizeLimit)
    , m_timeLimit(timeLimit)
{
}

BodyRequest::Result BodyRequest::run(const QUrl &url, std::stop_token stop)
{
    m_deadline = std::chrono::steady_clock::now() + m_timeLimit;
    // Asks for identity encoding, so the size cap counts the bytes as the server sends them.
    begin(url, {"Accept-Encoding: identity"}, std::move(stop));
    return {std::move(m_response).value(), std::move(m_body)};
}

bool BodyRequest::didReceiveResponse(const HttpResponse &response)
{
    if (response.statusCode < 200 || response.statusCode > 299) {
        complete(std::make_exception_ptr(DownloadError::http(response.statusCode)));
        return false;
    }
    if (response.expectedContentLength > m_sizeLimit) {
        complete(tooLarge());
        return false;
    }
    m_response = response;
    return true;
}

bool BodyRequest::didReceiveData(QByteArrayView chunk)
{
    // The idle limit ends a silent server; this one ends a server that trickles.
    if (std::chrono::steady_clock::now() > m_deadline) {
        // Reported as curl's own timeout, so it reads like any other transport timeout.
        complete(std::make_exception_ptr(TransportError::fromCurl(CURLE_OPERATION_TIMEDOUT, 0, nullptr)));
        return false;
    }
    // Checked before appending, so m_body never exceeds m_sizeLimit. For example, with a limit of
    // 100, 60 bytes held and a 50-byte chunk, 110 > 100 refuses the chunk and keeps the 60.
    if (m_body.size() + chunk.size() > m_sizeLimit) {
        complete(tooLarge());
        return false;
    }
    m_body.append(chunk);
    return true;
}

void BodyRequest::didComplete(std::exception_ptr transportError)
{
    // After a refusal above this is the refused body's failure, which the first result outranks.
    complete(std::move(transportError));
}
