#pragma once

#include <QByteArray>
#include <QUrl>

#include <stop_token>

/// One GET of an update feed. Blocks until the body is in; throws DescribedError for a
/// refused address (also after a redirect), a transport failure or an error status, and when
/// `stop` is requested.
namespace FeedRequest {

[[nodiscard]] QByteArray fetch(const QUrl &feed, std::stop_token stop);

} // namespace FeedRequest
