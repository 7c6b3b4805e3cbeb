/*
 * Parses the feed's JSON, judges feed and page addresses by scheme and host, and compares versions
 * through QVersionNumber.
 */
#include "UpdateFeed.h"

#include "errors/DescribedError.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVersionNumber>

using namespace Qt::StringLiterals;

UpdateFeed UpdateFeed::fromData(const QByteArray &data)
{
    // JSON that is malformed or not an object gives an empty object, so its version is empty and
    // the check below throws.
    const QJsonObject object = QJsonDocument::fromJson(data).object();
    UpdateFeed feed{object.value(u"version").toString(), QUrl(object.value(u"page").toString(), QUrl::StrictMode)};
    // "1.4.2" passes; an empty version or "beta" parses to a null number and is refused.
    if (QVersionNumber::fromString(feed.version).isNull())
        throw DescribedError(u"The update information could not be read."_s);
    // Only a secure release page is offered to open; the news of the version still counts.
    if (!feed.page.isValid() || feed.page.scheme() != u"https" || feed.page.host().isEmpty())
        feed.page.clear();
    return feed;
}

bool UpdateFeed::isAllowedAddress(const QUrl &feed)
{
    if (!feed.isValid() || feed.host().isEmpty())
        return false;
    if (feed.scheme() == u"https")
        return true;
    return feed.scheme() == u"http" && QHostAddress(feed.host()).isLoopback();
}

bool UpdateFeed::isNewerThan(const QString &current) const
{
    // Segments compare as numbers, so "1.10" is newer than "1.9".
    return QVersionNumber::compare(QVersionNumber::fromString(version), QVersionNumber::fromString(current)) > 0;
}
