#include "records/JsonReader.h"

#include "records/SavedForm.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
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

bool isCanonicalUuid(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return pattern.match(text).hasMatch();
}

} // namespace

JsonReader::JsonReader(const QJsonValue &value, const QString &path)
    : m_value(value)
    , m_path(path)
{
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
    const JsonReader reader(value, memberPath(key));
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
    throw DecodingError(m_path, problem);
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

QString JsonReader::memberPath(QStringView key) const
{
    return m_path.isEmpty() ? key.toString() : m_path + u'.' + key.toString();
}

QString JsonReader::elementPath(qsizetype index) const
{
    return m_path + u'[' + QString::number(index) + u']';
}
