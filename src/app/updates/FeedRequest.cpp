#include "FeedRequest.h"

#include "UpdateFeed.h"
#include "errors/DescribedError.h"

#include <curl/curl.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

/// A feed is a few hundred bytes; anything far larger is not one.
constexpr qsizetype maximumSize = 1024 * 1024;

struct Transfer
{
    QByteArray body;
    std::stop_token stop;
};

size_t receive(char *data, size_t size, size_t count, void *context)
{
    auto *transfer = static_cast<Transfer *>(context);
    if (transfer->body.size() + qsizetype(size * count) > maximumSize)
        return 0;
    transfer->body.append(data, qsizetype(size * count));
    return size * count;
}

int progress(void *context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer *>(context)->stop.stop_requested() ? 1 : 0;
}

} // namespace

namespace FeedRequest {

QByteArray fetch(const QUrl &feed, std::stop_token stop)
{
    if (!UpdateFeed::isAllowedAddress(feed))
        throw DescribedError(u"The update address must be an HTTPS link."_s);
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        throw DescribedError(u"The update check could not start."_s);
    Transfer transfer{{}, std::move(stop)};
    const QByteArray address = feed.toEncoded();
    CURL *handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, feed.scheme() == u"http" ? "http" : "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    const CURLcode code = curl_easy_perform(handle);
    if (code != CURLE_OK)
        throw DescribedError(u"The update check failed: %1."_s.arg(QString::fromUtf8(curl_easy_strerror(code))));
    return transfer.body;
}

} // namespace FeedRequest
