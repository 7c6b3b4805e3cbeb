#pragma once

#include "errors/DescribedError.h"

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>

/// A failed transfer, with the sentence the user sees for it.
class DownloadError : public DescribedError
{
public:
    enum class Kind {
        http,
        disk,
        invalidURL,
        invalidRange,
        changedResource,
        truncated,
        encodedResponse,
    };

    /// The server answered with a status the transfer cannot use; `retryAfter` is the wait its
    /// Retry-After header asked for, if any.
    [[nodiscard]] static DownloadError http(qint64 statusCode,
                                            std::optional<std::chrono::seconds> retryAfter = std::nullopt);
    /// The file could not be written; `text` says why.
    [[nodiscard]] static DownloadError disk(const QString &text);
    [[nodiscard]] static DownloadError invalidURL();
    [[nodiscard]] static DownloadError invalidRange();
    [[nodiscard]] static DownloadError changedResource();
    [[nodiscard]] static DownloadError truncated();
    [[nodiscard]] static DownloadError encodedResponse();

    [[nodiscard]] Kind kind() const noexcept { return m_kind; }
    /// The HTTP status of an `http` error; 0 for the other kinds.
    [[nodiscard]] qint64 statusCode() const noexcept { return m_statusCode; }
    /// How long the server asked to wait before the next request; none when it did not say.
    [[nodiscard]] std::optional<std::chrono::seconds> retryAfter() const noexcept { return m_retryAfter; }
    /// The reason of a `disk` error; empty for the other kinds.
    [[nodiscard]] const QString &text() const noexcept { return m_text; }

    friend bool operator==(const DownloadError &left, const DownloadError &right)
    {
        return left.m_kind == right.m_kind && left.m_statusCode == right.m_statusCode && left.m_text == right.m_text;
    }

private:
    DownloadError(Kind kind, qint64 statusCode, const QString &text);

    static QString sentence(Kind kind, qint64 statusCode, const QString &text);

    Kind m_kind;
    qint64 m_statusCode;
    QString m_text;
    std::optional<std::chrono::seconds> m_retryAfter;
};
