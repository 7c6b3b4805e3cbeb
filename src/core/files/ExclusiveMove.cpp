/*
 * Renames a file without ever replacing anything at the new name. It first tries renameat2 with
 * RENAME_NOREPLACE. Where the file system refuses that flag, it falls back to a hard link followed
 * by removing the old name, because link also fails with EEXIST when the name is taken.
 */
#include "files/ExclusiveMove.h"

#include "errors/FileError.h"

#include <QFile>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace ExclusiveMove {

bool move(const QString &from, const QString &to)
{
    if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                    RENAME_NOREPLACE)
        == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // These errors mean this file system does not support the no-replace rename, not that the
    // rename itself failed.
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
        return moveByLink(from, to);
    throw FileError::fromErrno(to);
}

bool moveByLink(const QString &from, const QString &to)
{
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        if (errno == EEXIST)
            return false;
        throw FileError::fromErrno(to);
    }
    // The file is saved under its new name; the old name only has to go.
    ::unlink(QFile::encodeName(from).constData());
    return true;
}

} // namespace ExclusiveMove
