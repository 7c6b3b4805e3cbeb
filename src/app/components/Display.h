#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

struct DownloadItem;

/// The interface's text formats: byte counts, speeds, time left and file-type symbols.
/// Pure functions; they keep nothing between calls.
namespace Display {

/// A file-style byte count: decimal units, "Zero KB", "1 byte", "N bytes" below 1,000;
/// KB without decimals, MB with one, GB and above with two, trailing zeros dropped.
[[nodiscard]] QString byteCount(qint64 bytes);

/// "0 KB/s" unless the speed is above zero; otherwise the whole bytes per second as a byte
/// count followed by "/s".
[[nodiscard]] QString speed(double bytesPerSecond);

/// "42s left", "1m 0s left", "30h 5m left"; none without a speed or a known total.
[[nodiscard]] std::optional<QString> remaining(const DownloadItem &item, double bytesPerSecond);
[[nodiscard]] std::optional<QString> remaining(std::optional<qint64> totalBytes, qint64 downloadedBytes,
                                               double bytesPerSecond);

/// The system-symbol name that stands for a file's type, from its last extension.
[[nodiscard]] QString symbol(const QString &filename);

} // namespace Display
