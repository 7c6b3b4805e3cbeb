#pragma once

#include "http/HttpResponse.h"
#include "http/RequestLifetime.h"

#include <memory>
#include <optional>
#include <stop_token>

/// The header probe: a GET for the first byte whose final response is taken as soon as its
/// headers are in. The body is never kept: a short one is read to its end only so that the
/// connection can serve the next request, a longer one is refused.
class ProbeRequest : public RequestLifetime
{
public:
    /// With `connections`, the probe's connection stays there for the request that follows.
    explicit ProbeRequest(std::shared_ptr<ConnectionShare> connections = {});

    /// What the probe asks for: the first byte, or (for a server that mishandles ranges) the
    /// whole file as a plain GET, of which it still takes only the headers.
    enum class Asking {
        firstByte,
        whole,
    };

    /// The final response for `url` after redirects, whatever its status. Throws
    /// TransportError when no response arrives, CancellationError when `stop` came first.
    [[nodiscard]] HttpResponse run(const QUrl &url, std::stop_token stop, Asking asking = Asking::firstByte);

private:
    bool didReceiveResponse(const HttpResponse &response) override;
    bool didReceiveData(QByteArrayView chunk) override;
    void didComplete(std::exception_ptr transportError) override;

    const bool m_keepsConnection;
    std::optional<HttpResponse> m_response;
};
