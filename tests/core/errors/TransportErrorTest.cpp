#include "errors/TransportError.h"

#include <gtest/gtest.h>

#include <QList>

#include <cerrno>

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

TEST(TransportErrorTest, DescribesItselfWithLibcurlsText)
{
    const char *text = "Failed to connect to 127.0.0.1 port 9: Connection refused";
    const TransportError detailed = TransportError::fromCurl(CURLE_COULDNT_CONNECT, ECONNREFUSED, text);
    EXPECT_EQ(detailed.code(), Code::cannotConnectToHost);
    EXPECT_EQ(detailed.description(), QString::fromUtf8(text));

    // Without a detailed text, libcurl's general one for the result.
    const TransportError general = TransportError::fromCurl(CURLE_OPERATION_TIMEDOUT, 0, "");
    EXPECT_EQ(general.description(), QString::fromUtf8(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)));
}

} // namespace
