#include "records/VideoPlatform.h"

#include <QUrl>

#include <utility>

namespace {

/// Each site's domains, sites and domains in the order they are tried.
const std::array<std::pair<VideoPlatform::Value, QStringView>, 8> siteDomains{{
    {VideoPlatform::youtube, u"youtube.com"},
    {VideoPlatform::youtube, u"youtu.be"},
    {VideoPlatform::facebook, u"facebook.com"},
    {VideoPlatform::facebook, u"fb.watch"},
    {VideoPlatform::facebook, u"fb.com"},
    {VideoPlatform::tiktok, u"tiktok.com"},
    {VideoPlatform::instagram, u"instagram.com"},
    {VideoPlatform::instagram, u"instagr.am"},
}};

/// The domain itself or any of its sub-domains; a name that merely ends in the same letters is another site.
bool belongsTo(const QString &host, QStringView domain)
{
    return host == domain || (host.endsWith(domain) && host.at(host.size() - domain.size() - 1) == u'.');
}

/// Any user info, even an empty one ("https://@host"), makes the link suspect.
bool hasUserInfo(const QUrl &url)
{
    return url.authority(QUrl::FullyEncoded).contains(u'@');
}

} // namespace

const std::array<VideoPlatform, 5> VideoPlatform::allCases = RawValue::cases<VideoPlatform>(rawValues);

std::optional<VideoPlatform> VideoPlatform::detect(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"https" && scheme != u"http") || hasUserInfo(url))
        return std::nullopt;
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return std::nullopt;
    for (const auto &[platform, domain] : siteDomains) {
        if (belongsTo(host, domain))
            return VideoPlatform(platform);
    }
    return std::nullopt;
}
