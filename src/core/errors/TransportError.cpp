#include "errors/TransportError.h"

#include <cerrno>

namespace {

/// A failed connect whose cause says the machine has no route to any network.
bool isOffline(long osErrno)
{
    return osErrno == ENETUNREACH || osErrno == ENETDOWN;
}

} // namespace

TransportError::TransportError(Code code, const QString &description)
    : DescribedError(description)
    , m_code(code)
{
}

TransportError TransportError::fromCurl(CURLcode result, long osErrno, const char *errorText)
{
    const bool hasText = errorText != nullptr && errorText[0] != '\0';
    return TransportError(codeFor(result, osErrno),
                          QString::fromUtf8(hasText ? errorText : curl_easy_strerror(result)));
}

TransportError TransportError::cancelled()
{
    return TransportError(Code::cancelled, QStringLiteral("cancelled"));
}

TransportError::Code TransportError::codeFor(CURLcode result, long osErrno)
{
    switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
        return Code::timedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return Code::dnsLookupFailed;
    case CURLE_COULDNT_CONNECT:
        return isOffline(osErrno) ? Code::notConnectedToInternet : Code::cannotConnectToHost;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2_STREAM:
        return Code::networkConnectionLost;
    default:
        return Code::other;
    }
}
