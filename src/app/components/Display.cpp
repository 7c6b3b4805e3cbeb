#include "Display.h"

#include "records/DownloadItem.h"

#include <QStringList>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

struct ByteUnit
{
    const char *name;
    int decimals;
};

// Decimal units from kilobytes up; a signed 64-bit count ends in exabytes.
constexpr std::array<ByteUnit, 6> byteUnits{{
    {"KB", 0},
    {"MB", 1},
    {"GB", 2},
    {"TB", 2},
    {"PB", 2},
    {"EB", 2},
}};

/// The value rounded half away from zero to the unit's decimals, without trailing zeros.
QString unitNumber(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

double roundedTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

QString positiveByteCount(qint64 bytes)
{
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes < 1000)
        return QStringLiteral("%1 bytes").arg(bytes);
    double value = double(bytes);
    for (std::size_t index = 0; index < byteUnits.size(); ++index) {
        value /= 1000.0;
        const double rounded = roundedTo(value, byteUnits[index].decimals);
        // 999,999 bytes round up to 1000 KB, which reads as 1 MB.
        if (rounded < 1000.0 || index + 1 == byteUnits.size())
            return unitNumber(rounded, byteUnits[index].decimals) + u' ' + QLatin1String(byteUnits[index].name);
    }
    Q_UNREACHABLE();
}

QString minutesAndSeconds(qint64 seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1s left").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1m %2s left").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("%1h %2m left").arg(seconds / 3600).arg(seconds % 3600 / 60);
}

/// Whole seconds for the bytes to go, 0 when more than the total has arrived; a remaining
/// time beyond 64 bits (a tiny speed) is held at the largest count.
qint64 secondsLeft(qint64 bytesToGo, double bytesPerSecond)
{
    const double seconds = std::trunc(double(bytesToGo) / bytesPerSecond);
    if (!(seconds > 0))
        return 0;
    if (seconds >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    return qint64(seconds);
}

struct SymbolRow
{
    std::vector<const char *> extensions;
    const char *symbol;
};

const std::array<SymbolRow, 6> symbolRows{{
    {{"zip", "rar", "7z", "gz", "tar"}, "doc.zipper"},
    {{"dmg", "pkg", "iso"}, "opticaldiscdrive"},
    {{"mp4", "mkv", "mov", "webm"}, "film"},
    {{"mp3", "m4a", "wav", "flac"}, "music.note"},
    {{"jpg", "jpeg", "png", "gif", "webp", "heic"}, "photo"},
    {{"pdf", "doc", "docx", "txt"}, "doc.text"},
}};

/// The text after the last "." of the last path component, as a file URL reports it.
QString pathExtension(const QString &filename)
{
    QString path = filename;
    while (path.endsWith(u'/'))
        path.chop(1);
    const QString component = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = component.lastIndexOf(u'.');
    return dot < 0 ? QString() : component.mid(dot + 1);
}

} // namespace

namespace Display {

QString byteCount(qint64 bytes)
{
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    if (bytes < 0) {
        // The lowest count has no positive twin; one byte less reads the same.
        const qint64 magnitude =
            bytes == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -bytes;
        return u'-' + positiveByteCount(magnitude);
    }
    return positiveByteCount(bytes);
}

QString speed(double bytesPerSecond)
{
    if (!(bytesPerSecond > 0))
        return QStringLiteral("0 KB/s");
    // Beyond 64 bits (an infinite speed included) the count is held at the largest one.
    const qint64 bytes = bytesPerSecond >= 9.2e18 ? std::numeric_limits<qint64>::max() : qint64(bytesPerSecond);
    return byteCount(bytes) + QStringLiteral("/s");
}

std::optional<QString> remaining(const DownloadItem &item, double bytesPerSecond)
{
    return remaining(item.totalBytes, item.downloadedBytes, bytesPerSecond);
}

std::optional<QString> remaining(std::optional<qint64> totalBytes, qint64 downloadedBytes, double bytesPerSecond)
{
    if (!(bytesPerSecond > 0) || !totalBytes)
        return std::nullopt;
    return minutesAndSeconds(secondsLeft(*totalBytes - downloadedBytes, bytesPerSecond));
}

QString symbol(const QString &filename)
{
    const QString extension = pathExtension(filename).toLower();
    if (!extension.isEmpty()) {
        for (const SymbolRow &row : symbolRows) {
            for (const char *listed : row.extensions) {
                if (extension == QLatin1String(listed))
                    return QLatin1String(row.symbol);
            }
        }
    }
    return QStringLiteral("doc");
}

} // namespace Display
