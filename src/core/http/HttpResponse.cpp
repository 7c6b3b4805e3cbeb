#include "http/HttpResponse.h"

#include <QByteArrayList>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

std::optional<QString> HttpResponse::header(QStringView name) const
{
    QStringList values;
    for (const HeaderField &field : headerFields) {
        if (name.compare(field.name, Qt::CaseInsensitive) == 0)
            values.append(text(field.value));
    }
    if (values.isEmpty())
        return std::nullopt;
    return values.join(QStringLiteral(", "));
}

std::optional<QByteArray> HttpResponse::headerBytes(QStringView name) const
{
    QByteArrayList values;
    for (const HeaderField &field : headerFields) {
        if (name.compare(field.name, Qt::CaseInsensitive) == 0)
            values.append(field.value);
    }
    if (values.isEmpty())
        return std::nullopt;
    return values.join(", ");
}

QString HttpResponse::mediaType() const
{
    const QString contentType = header(u"Content-Type").value_or(QString());
    static const QRegularExpression typeEnd(QStringLiteral("[;,]"));
    return contentType.section(typeEnd, 0, 0).trimmed().toLower();
}

bool HttpResponse::isEncoded() const
{
    const std::optional<QString> encoding = header(u"Content-Encoding");
    return encoding && encoding->toLower() != u"identity";
}

QString HttpResponse::text(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}
