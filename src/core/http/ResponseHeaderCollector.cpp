#include "http/ResponseHeaderCollector.h"

#include <algorithm>

namespace {

QByteArrayView withoutLineEnd(QByteArrayView line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool isFolded(QByteArrayView line)
{
    return line.startsWith(' ') || line.startsWith('\t');
}

/// The trimmed value with every CR, LF and NUL, which no valid value holds, made a space:
/// libcurl ends a line only at LF, and a validator goes back to the server (and to where it
/// redirects), where a CR could start a request header of its own.
QByteArray fieldValue(QByteArrayView bytes)
{
    QByteArray value = bytes.trimmed().toByteArray();
    std::replace_if(
        value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    return value;
}

/// The announced body length, -1 when unknown: a chunked or otherwise encoded transfer, or
/// no usable Content-Length.
qint64 expectedLength(const HttpResponse &response)
{
    if (response.header(u"Transfer-Encoding"))
        return -1;
    const std::optional<QString> length = response.header(u"Content-Length");
    if (!length || length->isEmpty()
        || !std::all_of(length->cbegin(), length->cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return -1;
    bool valid = false;
    const qint64 value = length->toLongLong(&valid);
    return valid ? value : -1;
}

} // namespace

bool ResponseHeaderCollector::addLine(QByteArrayView line)
{
    line = withoutLineEnd(line);
    if (line.isEmpty())
        return true;
    if (line.startsWith("HTTP/"))
        m_fields.clear();
    else
        addField(line);
    return false;
}

bool ResponseHeaderCollector::isFinal(qint64 statusCode) const
{
    if (statusCode >= 100 && statusCode < 200)
        return false;
    const bool redirect = statusCode >= 300 && statusCode < 400;
    const HttpResponse headers{statusCode, m_fields, {}, -1};
    return !(redirect && !headers.header(u"Location").value_or(QString()).isEmpty());
}

HttpResponse ResponseHeaderCollector::response(qint64 statusCode, const QUrl &url) const
{
    HttpResponse response{statusCode, m_fields, url, -1};
    response.expectedContentLength = expectedLength(response);
    return response;
}

void ResponseHeaderCollector::addField(QByteArrayView line)
{
    if (isFolded(line)) {
        if (!m_fields.isEmpty())
            m_fields.last().value += ' ' + fieldValue(line);
        return;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return;
    m_fields.append({HttpResponse::text(line.first(colon).trimmed()), fieldValue(line.sliced(colon + 1))});
}
