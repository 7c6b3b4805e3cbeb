#pragma once

#include "ServedFile.h"

#include <QString>
#include <QStringList>

/// A short clip with a test picture and a tone, made with ffmpeg's own sources by the ffmpeg
/// that the video tools find. Served from 127.0.0.1, it stands in for a video site's media.
namespace VideoClip {

/// The clip as the test server serves it: MP4 with a strong ETag. Its body is empty, and the
/// failure is added to the running test, when ffmpeg cannot make it.
[[nodiscard]] ServedFile served();
/// The streams ffprobe finds in `file`, such as "video" and "audio".
[[nodiscard]] QStringList streamKinds(const QString &file);

} // namespace VideoClip
