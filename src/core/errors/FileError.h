#pragma once

#include "errors/DescribedError.h"

/// A failed file-system call: the system's own text for errno, with the path it concerned.
class FileError : public DescribedError
{
public:
    FileError(int code, const QString &path);

    /// Builds the error from the current errno.
    static FileError fromErrno(const QString &path);

    [[nodiscard]] int code() const noexcept { return m_code; }
    [[nodiscard]] const QString &path() const noexcept { return m_path; }

private:
    int m_code;
    QString m_path;
};
