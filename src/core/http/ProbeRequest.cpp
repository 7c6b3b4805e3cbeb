#include "http/ProbeRequest.h"

HttpResponse ProbeRequest::run(const QUrl &url, std::stop_token stop)
{
    begin(url, {"Range: bytes=0-0", "Accept-Encoding: identity"}, std::move(stop));
    return std::move(m_response).value();
}

bool ProbeRequest::didReceiveResponse(const HttpResponse &response)
{
    m_response = response;
    complete(nullptr);
    // Refuse the body: the headers are all the probe needs.
    return false;
}

void ProbeRequest::didComplete(std::exception_ptr transportError)
{
    // After a response this is the refused body's failure, which the first result outranks.
    if (transportError)
        complete(transportError);
}
