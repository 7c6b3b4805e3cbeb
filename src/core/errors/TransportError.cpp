/*
 * Turns a libcurl failure into a TransportError that carries a failure code and a readable
 * description. fromCurl picks the detail text, looks up a plain sentence through sentenceFor, and
 * classifies the result through codeFor. codeFor also uses the operating system's errno, which
 * tells an offline machine apart from an unreachable server. The description is the sentence, a
 * newline and then the detail, or the detail alone when the table has no row for the result.
 * cancelled builds its error directly, without libcurl.
 */
#include "errors/TransportError.h"

#include <cerrno>

namespace {

/// A failed connect whose cause says the machine has no route to any network.
bool isOffline(long osErrno)
{
    // Only these two count as offline; any other errno, 0 included, leaves a failed connect
    // classed as cannotConnectToHost.
    return osErrno == ENETUNREACH || osErrno == ENETDOWN;
}

// One table row: a libcurl result and the UTF-16 sentence shown for it; several rows share a
// sentence.
struct Sentence
{
    CURLcode result;
    const char16_t *text;
};

// The network failures a user meets most, in words of their own; the cause libcurl names
// follows on the next line.
constexpr Sentence sentences[] = {
    {CURLE_COULDNT_CONNECT, u"Could not connect to the server. It may be down, or a firewall may be blocking it."},
    {CURLE_COULDNT_RESOLVE_HOST, u"The server could not be found. Check the link for typing errors."},
    {CURLE_COULDNT_RESOLVE_PROXY, u"The proxy server could not be found. Check the proxy settings."},
    {CURLE_OPERATION_TIMEDOUT, u"The server took too long to respond."},
    {CURLE_SEND_ERROR, u"The connection to the server was reset."},
    {CURLE_RECV_ERROR, u"The connection to the server was reset."},
    {CURLE_HTTP2_STREAM, u"The connection to the server was reset."},
    {CURLE_GOT_NOTHING, u"The server closed the connection without answering."},
    {CURLE_PEER_FAILED_VERIFICATION, u"The server's certificate is not trusted, so no secure connection was made."},
    {CURLE_SSL_CONNECT_ERROR, u"A secure connection to the server could not be made."},
    {CURLE_SSL_CIPHER, u"A secure connection to the server could not be made."},
    {CURLE_SSL_CERTPROBLEM, u"A secure connection to the server could not be made."},
    {CURLE_SSL_ISSUER_ERROR, u"The server's certificate is not trusted, so no secure connection was made."},
    {CURLE_SSL_INVALIDCERTSTATUS, u"The server's certificate is not trusted, so no secure connection was made."},
    {CURLE_SSL_PINNEDPUBKEYNOTMATCH, u"The server's certificate is not trusted, so no secure connection was made."},
    {CURLE_TOO_MANY_REDIRECTS, u"The server redirected the link too many times."},
};

} // namespace

TransportError::TransportError(Code code, const QString &description)
    : DescribedError(description)
    , m_code(code)
{
}

TransportError TransportError::fromCurl(CURLcode result, long osErrno, const char *errorText)
{
    // A null pointer and an empty buffer are treated alike: either falls back to libcurl's fixed
    // text for the result code.
    const bool hasText = errorText != nullptr && errorText[0] != '\0';
    const QString detail = QString::fromUtf8(hasText ? errorText : curl_easy_strerror(result));
    const std::optional<QString> sentence = sentenceFor(result);
    // Example: CURLE_OPERATION_TIMEDOUT with buffer text "Operation timed out" gives code timedOut
    // and "The server took too long to respond." followed by a newline and that text.
    return TransportError(codeFor(result, osErrno), sentence ? *sentence + u'\n' + detail : detail);
}

TransportError TransportError::cancelled()
{
    return TransportError(Code::cancelled, QStringLiteral("cancelled"));
}

TransportError::Code TransportError::codeFor(CURLcode result, long osErrno)
{
    // Several results share a code, and TLS and redirect failures fall to other even though they
    // have sentences.
    switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
        return Code::timedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return Code::dnsLookupFailed;
    case CURLE_COULDNT_CONNECT:
        // Example: ENETDOWN gives notConnectedToInternet, while ECONNREFUSED gives
        // cannotConnectToHost.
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

std::optional<QString> TransportError::sentenceFor(CURLcode result)
{
    // Linear search in table order; the first row whose result matches wins.
    for (const Sentence &sentence : sentences) {
        if (sentence.result == result)
            return QString::fromUtf16(sentence.text);
    }
    // With no row, fromCurl uses libcurl's text alone.
    return std::nullopt;
}
