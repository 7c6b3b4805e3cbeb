#include "FeedRequest.h"

#include "UpdateFeed.h"
#include "errors/DescribedError.h"
#include "http/BodyRequest.h"

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

/// A feed is a few hundred bytes; anything far larger is not one.
constexpr qsizetype maximumSize = 1024 * 1024;
constexpr std::chrono::seconds timeLimit{60};

void requireAllowed(const QUrl &address)
{
    if (!UpdateFeed::isAllowedAddress(address))
        throw DescribedError(u"The update address must be an HTTPS link."_s);
}

} // namespace

namespace FeedRequest {

QByteArray fetch(const QUrl &feed, std::stop_token stop)
{
    requireAllowed(feed);
    BodyRequest request(maximumSize, timeLimit);
    BodyRequest::Result result = request.run(feed, std::move(stop));
    // A redirect may lead anywhere; only an allowed address is believed.
    requireAllowed(result.response.url);
    return std::move(result.body);
}

} // namespace FeedRequest
