#include "files/Quarantine.h"

#include "errors/FileError.h"

#include <QByteArray>
#include <QDateTime>

#include <cerrno>
#include <utility>

#include <sys/xattr.h>

namespace {

// user.xdg.origin.url is the freedesktop name that browsers and wget use; the rest are our own.
QList<std::pair<const char *, QByteArray>> attributes(const QUrl &source)
{
    return {
        {"user.xdg.origin.url", source.toEncoded()},
        {"user.orvella.quarantine.agent", QByteArrayLiteral("Orvella")},
        {"user.orvella.quarantine.agent_id", QByteArray(Quarantine::applicationIdentifier)},
        {"user.orvella.quarantine.type", QByteArrayLiteral("web-download")},
        {"user.orvella.quarantine.time", QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8()},
    };
}

} // namespace

void Quarantine::mark(int fd, const QString &path, const QUrl &source)
{
    for (const auto &[name, value] : attributes(source)) {
        if (::fsetxattr(fd, name, value.constData(), size_t(value.size()), 0) == 0)
            continue;
        if (errno == ENOTSUP)
            return; // ENOTSUP is EOPNOTSUPP on Linux: this file system keeps no extended attributes
        throw FileError::fromErrno(path);
    }
}
