#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

/// The newest release as the update feed describes it: a JSON object with the release's
/// "version" and the address of its "page", kept only when it is an HTTPS link.
struct UpdateFeed
{
    QString version;
    QUrl page;

    /// Reads a feed document; throws DescribedError when it is not one.
    [[nodiscard]] static UpdateFeed fromData(const QByteArray &data);
    /// Feeds are read over HTTPS only; plain HTTP only from this machine's loopback address.
    [[nodiscard]] static bool isAllowedAddress(const QUrl &feed);
    /// Whether the feed's version is above `current`, compared number by number.
    [[nodiscard]] bool isNewerThan(const QString &current) const;
};
