#pragma once

#include <QString>

/// Gives a file a new name on the same file system without ever replacing anything there.
namespace ExclusiveMove {

/// Renames `from` to `to` unless anything, file or folder, exists at `to`; false when it does.
/// Where the file system cannot refuse to replace in a rename (some network and FUSE file
/// systems), the file moves through a hard link instead. Throws FileError for other failures.
[[nodiscard]] bool move(const QString &from, const QString &to);

/// The hard-link way of `move`: links `to` to the file, which fails when anything exists
/// there, then removes `from`.
[[nodiscard]] bool moveByLink(const QString &from, const QString &to);

} // namespace ExclusiveMove
