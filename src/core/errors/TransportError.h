#pragma once

#include "errors/DescribedError.h"

#include <curl/curl.h>

#include <QString>

#include <optional>

/// A request that failed below HTTP: no connection, a time-out, a lost connection, a
/// cancellation. Its description is a plain sentence for the common network failures,
/// followed on its own line by libcurl's text; other failures carry libcurl's text alone.
class TransportError : public DescribedError
{
public:
    /// The failures the engine tells apart, named as the URL loading system names them.
    enum class Code {
        timedOut,
        networkConnectionLost,
        notConnectedToInternet,
        cannotConnectToHost,
        dnsLookupFailed,
        cancelled,
        other,
    };

    TransportError(Code code, const QString &description);

    /// The failure libcurl reported: `osErrno` is CURLINFO_OS_ERRNO, `errorText` the
    /// handle's error buffer (empty when libcurl wrote none).
    [[nodiscard]] static TransportError fromCurl(CURLcode result, long osErrno, const char *errorText);
    /// A running request stopped by its caller.
    [[nodiscard]] static TransportError cancelled();
    /// Which failure a libcurl result stands for.
    [[nodiscard]] static Code codeFor(CURLcode result, long osErrno);
    /// The sentence a user reads for a libcurl result, none where libcurl's own text is all
    /// there is to say.
    [[nodiscard]] static std::optional<QString> sentenceFor(CURLcode result);

    [[nodiscard]] Code code() const noexcept { return m_code; }

private:
    Code m_code;
};
