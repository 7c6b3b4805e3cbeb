#include "http/ProbeRequest.h"

namespace {

/// The longest body read to its end: the one byte asked for, or a small error page or file.
constexpr qint64 drainLimit = 64 * 1024;

} // namespace

ProbeRequest::ProbeRequest(std::shared_ptr<ConnectionShare> connections)
    : RequestLifetime(connections)
    , m_keepsConnection(connections != nullptr)
{
}

HttpResponse ProbeRequest::run(const QUrl &url, std::stop_token stop, Asking asking)
{
    QList<QByteArray> headers{"Accept-Encoding: identity"};
    if (asking == Asking::firstByte)
        headers.prepend("Range: bytes=0-0");
    begin(url, headers, std::move(stop));
    return std::move(m_response).value();
}

bool ProbeRequest::didReceiveResponse(const HttpResponse &response)
{
    m_response = response;
    complete(nullptr);
    // The headers are all the probe needs. Reading a short body to its end keeps the connection
    // open for the next request; refusing it closes the connection.
    return m_keepsConnection && response.expectedContentLength >= 0 && response.expectedContentLength <= drainLimit;
}

bool ProbeRequest::didReceiveData(QByteArrayView)
{
    return true;
}

void ProbeRequest::didComplete(std::exception_ptr transportError)
{
    // After a response this is the refused body's failure, which the first result outranks.
    if (transportError)
        complete(transportError);
}
