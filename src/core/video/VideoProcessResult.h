#pragma once

#include <QByteArray>
#include <QString>

/// What a helper program left behind when it ended by itself.
struct VideoProcessResult
{
    /// The exit status, or the number of the signal that ended the program.
    int status = 0;
    /// The standard output when it was asked for (capture stops growing past 16 MiB); else empty.
    QByteArray standardOutput;
    /// The last 64 KiB of the error output, decoded as UTF-8 with invalid bytes replaced.
    QString standardError;
};
