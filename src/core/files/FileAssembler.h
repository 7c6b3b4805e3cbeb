#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QtGlobal>

#include <optional>
#include <stop_token>

/// Joins finished part files into the user's file, under a name that never replaces anything.
namespace FileAssembler {

/// The download a join is for, and where it keeps the record of what it does to the disk.
struct Owner
{
    QUuid id;
    /// A file beside the download's parts, which go when the download no longer needs them.
    QUrl record;
};

/// Joins the parts, in order, into a new file in `destination`; returns the saved file's URL.
/// The file is written under a hidden temporary name, checked against `expectedSize` when given,
/// marked as downloaded from `source`, flushed, and then moved to `filename` made safe, or to the
/// first free "name (n).ext". A hidden file that an earlier join of the same parts left behind is
/// removed first. Blocks the calling thread.
///
/// On the same file system the first part is renamed to the hidden name and the others are
/// appended to it, so a single part is never copied; elsewhere every part is copied. The parts
/// are otherwise only read, and a join that fails or is stopped leaves them as they were.
///
/// With an `owner`, the file is also marked as the owner's before it is flushed, and the join keeps
/// its record up to date before each rename, so that `recover` can settle a join that a crash cut
/// short. A join that fails removes its record; one that succeeds leaves it, naming the saved file.
/// Throws DownloadError, FileError, or CancellationError once `stop` is requested.
[[nodiscard]] QUrl assemble(const QList<QUrl> &parts, const QUrl &destination, const QString &filename,
                            std::optional<qint64> expectedSize, const QUrl &source, std::stop_token stop,
                            const std::optional<Owner> &owner = std::nullopt);

/// Settles what a join for `owner` left behind, as its record tells. A join cut short before its
/// file got its name is undone: the hidden file goes, and a first part it took over returns to its
/// place as it was; the record goes too. A join whose file got its name, still there and the
/// owner's, answers that file, and its record stays until the download's parts go. None when
/// there is no such file.
[[nodiscard]] std::optional<QUrl> recover(const Owner &owner);

} // namespace FileAssembler
