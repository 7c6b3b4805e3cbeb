#include "errors/TransportError.h"

#include <gtest/gtest.h>

#include <QList>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

using Code = TransportError::Code;

struct CodeCase
{
    CURLcode result;
    long osErrno;
    Code code;
};

TEST(TransportErrorTest, NamesTheFailureOfEachLibcurlResult)
{
    const QList<CodeCase> cases = {
        {CURLE_OPERATION_TIMEDOUT, 0, Code::timedOut},
        {CURLE_COULDNT_RESOLVE_HOST, 0, Code::dnsLookupFailed},
        {CURLE_COULDNT_RESOLVE_PROXY, 0, Code::dnsLookupFailed},
        {CURLE_COULDNT_CONNECT, ECONNREFUSED, Code::cannotConnectToHost},
        {CURLE_COULDNT_CONNECT, EHOSTUNREACH, Code::cannotConnectToHost},
        {CURLE_COULDNT_CONNECT, ENETUNREACH, Code::notConnectedToInternet},
        {CURLE_COULDNT_CONNECT, ENETDOWN, Code::notConnectedToInternet},
        {CURLE_SEND_ERROR, 0, Code::networkConnectionLost},
        {CURLE_RECV_ERROR, ECONNRESET, Code::networkConnectionLost},
        {CURLE_GOT_NOTHING, 0, Code::networkConnectionLost},
        {CURLE_HTTP2_STREAM, 0, Code::networkConnectionLost},
        {CURLE_RECV_ERROR, ENETUNREACH, Code::networkConnectionLost},
        {CURLE_UNSUPPORTED_PROTOCOL, 0, Code::other},
        {CURLE_PEER_FAILED_VERIFICATION, 0, Code::other},
        {CURLE_TOO_MANY_REDIRECTS, 0, Code::other},
    };
    for (const CodeCase &testCase : cases) {
        SCOPED_TRACE(curl_easy_strerror(testCase.result));
        SCOPED_TRACE(testCase.osErrno);
        EXPECT_EQ(TransportError::codeFor(testCase.result, testCase.osErrno), testCase.code);
    }
}

struct SentenceCase
{
    const char *reason;
    CURLcode result;
    const char *sentence;
};

TEST(TransportErrorTest, TellsTheCommonNetworkFailuresInPlainSentences)
{
    const QList<SentenceCase> cases = {
        {"cannot connect", CURLE_COULDNT_CONNECT,
         "Could not connect to the server. It may be down, or a firewall may be blocking it."},
        {"host not found", CURLE_COULDNT_RESOLVE_HOST,
         "The server could not be found. Check the link for typing errors."},
        {"proxy not found", CURLE_COULDNT_RESOLVE_PROXY,
         "The proxy server could not be found. Check the proxy settings."},
        {"timed out", CURLE_OPERATION_TIMEDOUT, "The server took too long to respond."},
        {"reset while sending", CURLE_SEND_ERROR, "The connection to the server was reset."},
        {"reset while receiving", CURLE_RECV_ERROR, "The connection to the server was reset."},
        {"HTTP/2 stream reset", CURLE_HTTP2_STREAM, "The connection to the server was reset."},
        {"closed without an answer", CURLE_GOT_NOTHING, "The server closed the connection without answering."},
        {"untrusted certificate", CURLE_PEER_FAILED_VERIFICATION,
         "The server's certificate is not trusted, so no secure connection was made."},
        {"bad issuer", CURLE_SSL_ISSUER_ERROR,
         "The server's certificate is not trusted, so no secure connection was made."},
        {"revoked certificate", CURLE_SSL_INVALIDCERTSTATUS,
         "The server's certificate is not trusted, so no secure connection was made."},
        {"pinned key mismatch", CURLE_SSL_PINNEDPUBKEYNOTMATCH,
         "The server's certificate is not trusted, so no secure connection was made."},
        {"TLS handshake", CURLE_SSL_CONNECT_ERROR, "A secure connection to the server could not be made."},
        {"no common cipher", CURLE_SSL_CIPHER, "A secure connection to the server could not be made."},
        {"client certificate", CURLE_SSL_CERTPROBLEM, "A secure connection to the server could not be made."},
        {"too many redirects", CURLE_TOO_MANY_REDIRECTS, "The server redirected the link too many times."},
    };
    const QString detail = u"libcurl's own words"_s;
    for (const SentenceCase &testCase : cases) {
        SCOPED_TRACE(testCase.reason);
        const TransportError error = TransportError::fromCurl(testCase.result, 0, detail.toUtf8().constData());
        // The sentence first; the technical cause kept below it for whoever needs it.
        EXPECT_EQ(error.description(), QString::fromUtf8(testCase.sentence) + u'\n' + detail);
    }
}

TEST(TransportErrorTest, KeepsLibcurlsTextForTheRarerFailures)
{
    const char *text = "Protocol \"ftp\" not supported";
    EXPECT_EQ(TransportError::fromCurl(CURLE_UNSUPPORTED_PROTOCOL, 0, text).description(), QString::fromUtf8(text));

    // Without a detailed text, libcurl's general one for the result.
    EXPECT_EQ(TransportError::fromCurl(CURLE_BAD_CONTENT_ENCODING, 0, "").description(),
              QString::fromUtf8(curl_easy_strerror(CURLE_BAD_CONTENT_ENCODING)));
    EXPECT_EQ(TransportError::fromCurl(CURLE_OPERATION_TIMEDOUT, 0, "").description(),
              u"The server took too long to respond.\n"_s
                  + QString::fromUtf8(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)));
}

} // namespace
