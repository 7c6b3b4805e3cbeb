/*
 * Writes a shell script with a /bin/sh first line and a trailing newline, and makes it readable,
 * writable and executable by its owner only. It throws if the open, the full write or the
 * permission change fails.
 */
#include "ShellScript.h"

#include <QFile>

#include <stdexcept>

QUrl writeShellScript(const QString &path, const QString &body)
{
    QFile file(path);
    const QByteArray bytes = "#!/bin/sh\n" + body.toUtf8() + '\n';
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
        || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw std::runtime_error("cannot write the script " + path.toStdString());
    return QUrl::fromLocalFile(path);
}
