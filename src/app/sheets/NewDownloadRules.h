#pragma once

#include "links/DetectedDownloadLink.h"
#include "links/DownloadLinkState.h"

#include <QString>

#include <optional>

struct RemoteFile;
struct VideoInfo;

/// What the new-download sheet shows, decided from the inspector's state and the sheet's
/// own fields. Pure functions, so every rule can be checked without a window.
namespace NewDownloadRules {

/// The detected link that belongs to what the link field shows now: only a ready state whose
/// input equals the field's text trimmed at both ends.
[[nodiscard]] std::optional<DetectedDownloadLink> result(const DownloadLinkState &state, const QString &input,
                                                         const QString &linkText);

/// "Checking…", "Check Link", "Start Download" or "Add Download".
[[nodiscard]] QString primaryTitle(bool hasResult, DownloadLinkState::Kind state, bool start);

/// Off while a check runs and while the field holds no acceptable link.
[[nodiscard]] bool primaryEnabled(DownloadLinkState::Kind state, const QString &linkText);

/// The suggested name, else the address's last path component, else "File ready to download".
[[nodiscard]] QString fileName(const RemoteFile &file);

/// The size and the host, joined by " · ", each only when known.
[[nodiscard]] QString fileDetails(const RemoteFile &file);

/// Whole minutes, a colon and two-digit seconds ("62:05"); none for a duration that is
/// negative, not finite or too long to count in seconds.
[[nodiscard]] std::optional<QString> durationText(double seconds);

/// The uploader and the duration, joined by " · ", each only when known.
[[nodiscard]] QString videoDetails(const VideoInfo &video);

/// The video's quality with `id`, else "Best available".
[[nodiscard]] VideoQuality chosenQuality(const VideoInfo &video, const QString &id);

} // namespace NewDownloadRules
