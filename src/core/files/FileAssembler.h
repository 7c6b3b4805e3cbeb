#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <optional>
#include <stop_token>

/// Joins finished part files into the user's file, under a name that never replaces anything.
namespace FileAssembler {

/// Joins the parts, in order, into a new file in `destination`; returns the saved file's URL.
/// The file is written under a hidden temporary name, checked against `expectedSize` when given,
/// marked as downloaded from `source`, and then moved to `filename` made safe, or to the first
/// free "name (n).ext". Blocks the calling thread; the part files are only read.
/// Throws DownloadError, FileError, or CancellationError once `stop` is requested.
[[nodiscard]] QUrl assemble(const QList<QUrl> &parts, const QUrl &destination, const QString &filename,
                            std::optional<qint64> expectedSize, const QUrl &source, std::stop_token stop);

} // namespace FileAssembler
