/*
 * Writes a download's id into an extended attribute on the saved file and later checks it. set
 * writes through the open descriptor, while isOwnedBy reads by path. Where the file system keeps
 * no attributes, isOwnedBy falls back to comparing the file's length.
 */
#include "files/OwnerMark.h"

#include "errors/FileError.h"
#include "records/SavedForm.h"

#include <QFile>

#include <cerrno>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

constexpr char ownerAttribute[] = "user.orvella.item";

} // namespace

void OwnerMark::set(int fd, const QString &path, const QUuid &owner)
{
    const QByteArray id = SavedForm::uuidText(owner).toLatin1();
    // ENOTSUP is EOPNOTSUPP on Linux: this file system keeps no extended attributes.
    if (::fsetxattr(fd, ownerAttribute, id.constData(), size_t(id.size()), 0) != 0 && errno != ENOTSUP)
        throw FileError::fromErrno(path);
}

bool OwnerMark::isOwnedBy(const QString &path, const QUuid &owner, qint64 size)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status = {};
    // lstat, so a symbolic link at the path is never taken for the owner's file.
    if (::lstat(native.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // A value longer than 64 bytes fails with ERANGE, which answers false.
    QByteArray id(64, Qt::Uninitialized);
    const ssize_t length = ::getxattr(native.constData(), ownerAttribute, id.data(), size_t(id.size()));
    if (length >= 0)
        return id.left(length) == SavedForm::uuidText(owner).toLatin1();
    // Only missing attribute support falls back to the length; a file that simply lacks the mark
    // answers false.
    return errno == ENOTSUP && qint64(status.st_size) == size;
}
