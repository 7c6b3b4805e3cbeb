#include "records/JsonReader.h"

#include "records/SavedForm.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QVariant>

#include <cmath>

namespace {

/// 2^63: the first whole double beyond the 64-bit range.
constexpr double twoToThe63 = 9'223'372'036'854'775'808.0;

/// QJsonDocument keeps integer literals that fit 64 bits as exact integers; other numbers
/// arrive as doubles, which must be whole and inside the range.
std::optional<qint64> exactInteger(const QJsonValue &value)
{
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = value.toDouble();
    if (number != std::trunc(number) || number < -twoToThe63 || number >= twoToThe63)
        return std::nullopt;
    return qint64(number);
}

/// Groups of 8, 4, 4, 4 and 12 hexadecimal digits joined by hyphens.
bool isCanonicalUuid(const QString &text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t character = text.at(at).unicode();
        const bool hyphen = at == 8 || at == 13 || at == 18 || at == 23;
        const bool hex = (character >= u'0' && character <= u'9') || (character >= u'a' && character <= u'f')
                         || (character >= u'A' && character <= u'F');
        if (hyphen ? character != u'-' : !hex)
            return false;
    }
    return true;
}

} // namespace

JsonReader::JsonReader(const QJsonValue &value, const QString &path)
    : m_value(value)
    , m_rootPath(path)
{
}

JsonReader::JsonReader(const QJsonValue &value, const JsonReader *parent, QStringView key, qsizetype index)
    : m_value(value)
    , m_parent(parent)
    , m_key(key)
    , m_index(index)
{
}

QString JsonReader::path() const
{
    if (!m_parent)
        return m_rootPath;
    const QString parent = m_parent->path();
    if (m_index >= 0)
        return parent + u'[' + QString::number(m_index) + u']';
    return parent.isEmpty() ? m_key.toString() : parent + u'.' + m_key.toString();
}

JsonReader JsonReader::parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (document.isNull()) {
        throw DecodingError(QString(), QStringLiteral("is not valid JSON (%1 at offset %2)")
                                           .arg(error.errorString())
                                           .arg(error.offset));
    }
    const QJsonValue top = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    return JsonReader(top, QString());
}

JsonReader JsonReader::member(QStringView key) const
{
    const QJsonValue value = object().value(key);
    const JsonReader reader(value, this, key, -1);
    if (value.isUndefined())
        reader.fail(QStringLiteral("is missing"));
    if (value.isNull())
        reader.fail(QStringLiteral("is null"));
    return reader;
}

qint64 JsonReader::integer() const
{
    if (!m_value.isDouble())
        fail(QStringLiteral("should be a number"));
    const std::optional<qint64> value = exactInteger(m_value);
    if (!value)
        fail(QStringLiteral("should be a whole number within the 64-bit range"));
    return *value;
}

double JsonReader::number() const
{
    if (!m_value.isDouble())
        fail(QStringLiteral("should be a number"));
    return m_value.toDouble();
}

bool JsonReader::boolean() const
{
    if (!m_value.isBool())
        fail(QStringLiteral("should be true or false"));
    return m_value.toBool();
}

QString JsonReader::string() const
{
    if (!m_value.isString())
        fail(QStringLiteral("should be a string"));
    return m_value.toString();
}

QUuid JsonReader::uuid() const
{
    const QString text = string();
    if (!isCanonicalUuid(text))
        fail(QStringLiteral("is not a valid UUID"));
    return QUuid::fromString(text);
}

QUrl JsonReader::url() const
{
    const QString text = string();
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        fail(QStringLiteral("is not a valid URL"));
    return url;
}

QDateTime JsonReader::date() const
{
    const std::optional<QDateTime> date = SavedForm::dateFromSeconds(number());
    if (!date)
        fail(QStringLiteral("is not a valid date"));
    return *date;
}

void JsonReader::fail(const QString &problem) const
{
    throw DecodingError(path(), problem);
}

QJsonObject JsonReader::object() const
{
    if (!m_value.isObject())
        fail(QStringLiteral("should be an object"));
    return m_value.toObject();
}

QJsonArray JsonReader::array() const
{
    if (!m_value.isArray())
        fail(QStringLiteral("should be a list"));
    return m_value.toArray();
}


