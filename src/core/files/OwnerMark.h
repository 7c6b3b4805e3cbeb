#pragma once

#include <QString>
#include <QUuid>
#include <QtGlobal>

/// The mark that tells a saved file as one download's own: an extended attribute with its id.
namespace OwnerMark {

/// Marks the open file `fd` (found at `path`) as the saved file of the download `owner`. A file
/// system without extended attributes leaves it unmarked; any other failure throws FileError.
void set(int fd, const QString &path, const QUuid &owner);

/// Whether the file at `path` is the saved file of `owner`: a regular file that carries its mark,
/// or, on a file system that keeps no marks, one of the length `size`.
[[nodiscard]] bool isOwnedBy(const QString &path, const QUuid &owner, qint64 size);

} // namespace OwnerMark
