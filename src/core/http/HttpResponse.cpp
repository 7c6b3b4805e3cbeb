#include "http/HttpResponse.h"

#include <QStringList>

std::optional<QString> HttpResponse::header(QStringView name) const
{
    QStringList values;
    for (const HeaderField &field : headerFields) {
        if (name.compare(field.name, Qt::CaseInsensitive) == 0)
            values.append(field.value);
    }
    if (values.isEmpty())
        return std::nullopt;
    return values.join(QStringLiteral(", "));
}

bool HttpResponse::isEncoded() const
{
    const std::optional<QString> encoding = header(u"Content-Encoding");
    return encoding && encoding->toLower() != u"identity";
}
