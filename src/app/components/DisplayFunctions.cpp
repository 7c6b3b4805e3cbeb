/*
 * Exposes the Display formats to QML as a singleton; each method forwards unchanged, except
 * remaining, which maps a negative total to unknown and no result to an empty string.
 */
#include "DisplayFunctions.h"

#include "Display.h"

DisplayFunctions::DisplayFunctions(QObject *parent)
    : QObject(parent)
{
}

QString DisplayFunctions::byteCount(qint64 bytes) const
{
    return Display::byteCount(bytes);
}

QString DisplayFunctions::speed(double bytesPerSecond) const
{
    return Display::speed(bytesPerSecond);
}

QString DisplayFunctions::remaining(qint64 totalBytes, qint64 downloadedBytes, double bytesPerSecond) const
{
    const std::optional<qint64> total = totalBytes < 0 ? std::nullopt : std::optional(totalBytes);
    return Display::remaining(total, downloadedBytes, bytesPerSecond).value_or(QString());
}

QString DisplayFunctions::symbol(const QString &filename) const
{
    return Display::symbol(filename);
}
