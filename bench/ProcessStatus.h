#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>

/// A line of /proc/self/status in MiB, such as "VmRSS" (resident now) or "VmHWM" (resident at
/// most); -1 where the kernel tells none.
inline double statusMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(field) + ':'))
            return line.mid(qsizetype(std::strlen(field)) + 1).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return -1;
}
