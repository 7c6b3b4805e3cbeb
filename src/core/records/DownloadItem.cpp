#include "records/DownloadItem.h"

#include "records/Filename.h"

#include <algorithm>

namespace {

/// The decoded last component of the link's path: "/" for a bare root, empty without a path.
QString lastPathComponent(const QUrl &url)
{
    QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        return {};
    while (path.endsWith(u'/'))
        path.chop(1);
    if (path.isEmpty())
        return QStringLiteral("/");
    // Split before decoding so that an escaped slash stays inside its component.
    const QString component = path.mid(path.lastIndexOf(u'/') + 1);
    return QUrl::fromPercentEncoding(component.toUtf8());
}

} // namespace

DownloadItem DownloadItem::create(const QUrl &source, const std::optional<QString> &filename, const QUrl &directory,
                                  bool start)
{
    DownloadItem item;
    item.id = QUuid::createUuid();
    item.source = source;
    item.filename = Filename::safe(filename ? *filename : lastPathComponent(source));
    item.customFilename = filename && !filename->trimmed().isEmpty();
    item.directory = directory;
    item.status = start ? DownloadStatus::queued : DownloadStatus::paused;
    item.createdAt = QDateTime::currentDateTimeUtc();
    return item;
}

double DownloadItem::progress() const
{
    if (status == DownloadStatus::completed)
        return 1;
    if (video)
        return videoProgress ? videoProgress->fraction().value_or(0) : 0;
    if (!totalBytes || *totalBytes < 1)
        return 0;
    return std::min(double(downloadedBytes) / double(*totalBytes), 1.0);
}
