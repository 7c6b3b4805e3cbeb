#include "links/DownloadLinkResolver.h"

#include "errors/CancellationError.h"
#include "errors/DownloadError.h"
#include "http/ProbeRequest.h"
#include "http/RemoteFile.h"
#include "errors/VideoError.h"
#include "records/VideoPlatform.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString webPageText = u"This link opens a web page. Paste the file’s download link or an individual public "
                            u"video link from YouTube, Facebook, TikTok, or Instagram."_s;

bool containsWhiteSpace(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar character) { return character.isSpace(); });
}

/// Any user info, even an empty one ("https://@host"), is refused.
bool hasUserInfo(const QUrl &url)
{
    return url.authority(QUrl::FullyEncoded).contains(u'@');
}

void checkCancellation(const std::stop_token &stop)
{
    if (stop.stop_requested())
        throw CancellationError();
}

/// The URL again, from its absolute text: a URL that no longer passes is refused.
QUrl revalidated(const QUrl &url)
{
    const std::optional<QUrl> valid = DownloadLinkResolver::url(url.toString(QUrl::FullyEncoded));
    if (!valid)
        throw DownloadError::invalidURL();
    return *valid;
}

/// A one-byte range request on an empty file can only be answered this way.
bool isEmptyRangeAnswer(const HttpResponse &response)
{
    return response.statusCode == 416 && response.header(u"Content-Range") == u"bytes */0"_s;
}

void checkStatus(const HttpResponse &response)
{
    const qint64 status = response.statusCode;
    if (status != 200 && status != 206 && !isEmptyRangeAnswer(response))
        throw DownloadError::http(status);
}

bool isWebPage(const HttpResponse &response)
{
    const QString type = response.mediaType();
    return type == u"text/html"_s || type == u"application/xhtml+xml"_s;
}

/// Trims horizontal white space (tabs and Unicode space separators) but no line break.
QString trimmedOfBlanks(const QString &text)
{
    const auto isBlank = [](QChar character) {
        return character == u'\t' || character.category() == QChar::Separator_Space;
    };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.sliced(start, end - start);
}

bool isAttachment(const HttpResponse &response)
{
    const std::optional<QString> disposition = response.header(u"Content-Disposition");
    if (!disposition)
        return false;
    const QStringList pieces = disposition->split(u';', Qt::SkipEmptyParts);
    return !pieces.isEmpty() && trimmedOfBlanks(pieces.first()).toLower() == u"attachment"_s;
}

} // namespace

DownloadLinkResolver::DownloadLinkResolver(VideoService videoService)
    : DownloadLinkResolver(
        [](const QUrl &url, std::stop_token stop) { return ProbeRequest().run(url, std::move(stop)); },
        [service = std::move(videoService)](const QUrl &url, std::stop_token stop) {
            return service.inspect(url, true, std::move(stop));
        })
{
}

DownloadLinkResolver::DownloadLinkResolver(Probe probe, VideoInspection inspectVideo)
    : m_probe(std::move(probe))
    , m_inspectVideo(std::move(inspectVideo))
{
}

std::optional<QUrl> DownloadLinkResolver::url(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Inner white space means several words or two links, never one link.
    if (containsWhiteSpace(trimmed))
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s) || url.host().isEmpty() || hasUserInfo(url))
        return std::nullopt;
    return url;
}

DetectedDownloadLink DownloadLinkResolver::resolve(const QUrl &url, std::stop_token stop) const
{
    const QUrl link = revalidated(url);
    checkCancellation(stop);
    // A video site is left to yt-dlp alone: probing it would only fetch its page.
    if (VideoPlatform::detect(link))
        return {m_inspectVideo(link, stop)};
    const HttpResponse response = m_probe(link, stop);
    checkCancellation(stop);
    return judge(response, std::move(stop));
}

DetectedDownloadLink DownloadLinkResolver::judge(const HttpResponse &response, std::stop_token stop) const
{
    if (response.url.isEmpty())
        throw DownloadError::invalidURL();
    const QUrl finalUrl = revalidated(response.url);
    // Before the status test: a redirect to a video page counts whatever the page answered.
    if (VideoPlatform::detect(finalUrl))
        return {m_inspectVideo(finalUrl, std::move(stop))};
    checkStatus(response);
    if (isWebPage(response) && !isAttachment(response))
        throw VideoError::message(webPageText);
    return {RemoteFile::fromResponse(response)};
}
