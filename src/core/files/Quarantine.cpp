#include "files/Quarantine.h"

#include "errors/FileError.h"

#include <QByteArray>
#include <QDateTime>

#include <cerrno>
#include <cstring>
#include <utility>

#include <sys/xattr.h>

namespace {

// user.xdg.origin.url is the freedesktop name that browsers and wget use; the rest are our own.
constexpr char originAttribute[] = "user.xdg.origin.url";

QList<std::pair<const char *, QByteArray>> attributes(const QUrl &source)
{
    return {
        {"user.orvella.quarantine.agent", QByteArrayLiteral("Orvella")},
        {"user.orvella.quarantine.agent_id", QByteArray(Quarantine::applicationIdentifier)},
        {"user.orvella.quarantine.type", QByteArrayLiteral("web-download")},
        {"user.orvella.quarantine.time", QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8()},
        // Last: ext4 keeps all of a file's values in one block, so a long link that still fits
        // would leave no room for the marks after it. Like a browser, the origin never keeps
        // the link's user name and password.
        {originAttribute, source.adjusted(QUrl::RemoveUserInfo).toEncoded()},
    };
}

/// A value the file system refuses for its size: ext4 keeps about 4 KB for all of a file's
/// values together, and none keeps more than 64 KiB in one.
bool isTooLarge(int error)
{
    return error == E2BIG || error == ENOSPC || error == ERANGE;
}

} // namespace

void Quarantine::mark(int fd, const QString &path, const QUrl &source)
{
    for (const auto &[name, value] : attributes(source)) {
        if (::fsetxattr(fd, name, value.constData(), size_t(value.size()), 0) == 0)
            continue;
        if (errno == ENOTSUP)
            return; // ENOTSUP is EOPNOTSUPP on Linux: this file system keeps no extended attributes
        // A long link cannot be recorded; the file is saved without it, as where nothing can be.
        if (std::strcmp(name, originAttribute) == 0 && isTooLarge(errno))
            continue;
        throw FileError::fromErrno(path);
    }
}
