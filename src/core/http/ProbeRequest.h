#pragma once

#include "http/HttpResponse.h"
#include "http/RequestLifetime.h"

#include <optional>
#include <stop_token>

/// The header probe: a GET for the first byte whose final response is taken as soon as its
/// headers are in; the body is never read.
class ProbeRequest : public RequestLifetime
{
public:
    ProbeRequest() = default;

    /// The final response for `url` after redirects, whatever its status. Throws
    /// TransportError when no response arrives, CancellationError when `stop` came first.
    [[nodiscard]] HttpResponse run(const QUrl &url, std::stop_token stop);

private:
    bool didReceiveResponse(const HttpResponse &response) override;
    void didComplete(std::exception_ptr transportError) override;

    std::optional<HttpResponse> m_response;
};
