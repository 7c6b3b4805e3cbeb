#include "NewDownloadRules.h"

#include "Display.h"
#include "http/RemoteFile.h"
#include "records/Filename.h"
#include "links/DownloadLinkResolver.h"
#include "records/VideoInfo.h"

#include <QStringList>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace NewDownloadRules {

namespace {

const QString separator = u" · "_s;

/// The last component of the address's path as the platform's URLs name it: empty for no
/// path, "/" for the root, the folder's name for a path ending in a slash.
QString lastPathComponent(const QUrl &url)
{
    QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty() || path == u"/")
        return path;
    while (path.endsWith(u'/'))
        path.chop(1);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

std::optional<DetectedDownloadLink> result(const DownloadLinkState &state, const QString &input,
                                           const QString &linkText)
{
    if (state.kind != DownloadLinkState::Kind::ready || input != linkText.trimmed())
        return std::nullopt;
    return state.link;
}

QString primaryTitle(bool hasResult, DownloadLinkState::Kind state, bool start)
{
    if (hasResult)
        return start ? u"Start Download"_s : u"Add Download"_s;
    return state == DownloadLinkState::Kind::checking ? u"Checking…"_s : u"Check Link"_s;
}

bool primaryEnabled(DownloadLinkState::Kind state, const QString &linkText)
{
    return state != DownloadLinkState::Kind::checking && DownloadLinkResolver::url(linkText).has_value();
}

QString fileName(const RemoteFile &file)
{
    // The name the file will be saved under, so a right-to-left override or a slash shows
    // as the replacement it becomes.
    if (file.filename)
        return Filename::safe(*file.filename);
    const QString last = lastPathComponent(file.url);
    return last.isEmpty() ? u"File ready to download"_s : Filename::safe(last);
}

QString fileDetails(const RemoteFile &file)
{
    QStringList parts;
    if (file.size)
        parts.append(Display::byteCount(*file.size));
    if (!file.url.host().isEmpty())
        parts.append(file.url.host());
    return parts.join(separator);
}

std::optional<QString> durationText(double seconds)
{
    // Anything a 64-bit count of seconds cannot hold has no sensible text.
    if (!std::isfinite(seconds) || seconds < 0 || seconds >= 9.2e18)
        return std::nullopt;
    const auto whole = static_cast<qint64>(seconds);
    return u"%1:%2"_s.arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString videoDetails(const VideoInfo &video)
{
    QStringList parts;
    if (video.uploader)
        parts.append(*video.uploader);
    if (video.duration) {
        if (const std::optional<QString> duration = durationText(*video.duration))
            parts.append(*duration);
    }
    return parts.join(separator);
}

VideoQuality chosenQuality(const VideoInfo &video, const QString &id)
{
    for (const VideoQuality &quality : video.qualities) {
        if (quality.id == id)
            return quality;
    }
    return VideoQuality::best();
}

} // namespace NewDownloadRules
