#pragma once

#include "errors/DescribedError.h"

/// Saved data that does not decode: names the member that is missing or malformed.
class DecodingError : public DescribedError
{
public:
    /// `path` locates the member, such as items[2].status; empty for the whole document.
    DecodingError(const QString &path, const QString &problem)
        : DescribedError(QStringLiteral("The data couldn't be read because %1 %2.")
                             .arg(path.isEmpty() ? QStringLiteral("the document") : path, problem))
        , m_path(path)
    {
    }

    [[nodiscard]] const QString &path() const noexcept { return m_path; }

private:
    QString m_path;
};
