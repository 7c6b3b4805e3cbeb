#pragma once

#include "http/HttpResponse.h"

#include <QByteArrayView>
#include <QList>
#include <QUrl>

/// Gathers the header lines of a request's responses as libcurl hands them over, one line at a
/// time. Every status line starts a new response, so redirects and interim answers leave
/// nothing behind.
class ResponseHeaderCollector
{
public:
    /// Takes one raw line, line end included; true when it is the blank line that ends a
    /// response's headers.
    bool addLine(QByteArrayView line);

    /// Whether the response whose headers just ended is the last one: neither an interim 1xx
    /// nor a redirect that libcurl goes on to follow.
    [[nodiscard]] bool isFinal(qint64 statusCode) const;

    /// The response of the headers gathered since the last status line.
    [[nodiscard]] HttpResponse response(qint64 statusCode, const QUrl &url) const;

private:
    void addField(QByteArrayView line);

    QList<HttpResponse::HeaderField> m_fields;
};
