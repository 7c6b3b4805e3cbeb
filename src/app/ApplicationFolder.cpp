/*
 * Finds paths in the application folder from where the executable lives: root climbs one level
 * above the executable's folder, and resource and info build their paths on root.
 */
#include "ApplicationFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <sys/statvfs.h>

namespace ApplicationFolder {

QString root()
{
    // For an executable at /opt/Orvella.app/bin/orvella this gives /opt/Orvella.app.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
}

QString resource(const QString &name)
{
    return root() + QStringLiteral("/Contents/Resources/") + name;
}

QJsonObject info()
{
    QFile file(root() + QStringLiteral("/Contents/Info.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool isReadOnly(const QString &path)
{
    struct statvfs volume {};
    // A failed statvfs call counts as writable, since both a zero return and the flag are needed.
    return statvfs(QFile::encodeName(path).constData(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0;
}

} // namespace ApplicationFolder
