/*
 * Builds file-system errors whose description joins the system's text for an errno code with the
 * path it concerned.
 */
#include "errors/FileError.h"

#include <cerrno>
#include <cstring>

FileError::FileError(int code, const QString &path)
    : DescribedError(QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(std::strerror(code)), path))
    , m_code(code)
    , m_path(path)
{
}

FileError FileError::fromErrno(const QString &path)
{
    return FileError(errno, path);
}
