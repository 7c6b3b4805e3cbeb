#pragma once

#include "links/DetectedDownloadLink.h"

#include <QString>

#include <optional>
#include <utility>

/// Where the check of the new-download sheet's link stands.
struct DownloadLinkState
{
    enum class Kind {
        ready,
        failed,
        empty,
        checking,
    };

    Kind kind = Kind::empty;
    /// The resolved link of a `ready` state.
    std::optional<DetectedDownloadLink> link;
    /// The sentence shown under the link field in a `failed` state.
    QString message;

    [[nodiscard]] static DownloadLinkState ready(DetectedDownloadLink link)
    {
        return {Kind::ready, std::move(link), {}};
    }
    [[nodiscard]] static DownloadLinkState failed(const QString &message) { return {Kind::failed, {}, message}; }
    [[nodiscard]] static DownloadLinkState empty() { return {}; }
    [[nodiscard]] static DownloadLinkState checking() { return {Kind::checking, {}, {}}; }
};
