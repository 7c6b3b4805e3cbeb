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
/// marked as downloaded from `source`, flushed, and then moved to `filename` made safe, or to the
/// first free "name (n).ext". A hidden file that an earlier join of the same parts left behind is
/// removed first. Blocks the calling thread.
///
/// On the same file system the first part is renamed to the hidden name and the others are
/// appended to it, so a single part is never copied; elsewhere every part is copied. The parts
/// are otherwise only read, and a join that fails or is stopped leaves them as they were.
/// Throws DownloadError, FileError, or CancellationError once `stop` is requested.
[[nodiscard]] QUrl assemble(const QList<QUrl> &parts, const QUrl &destination, const QString &filename,
                            std::optional<qint64> expectedSize, const QUrl &source, std::stop_token stop);

} // namespace FileAssembler
