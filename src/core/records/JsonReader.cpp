#include "records/JsonReader.h"

#include "records/SavedForm.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLatin1StringView>

#include <cmath>

using simdjson::dom::element_type;

namespace {

/// 2^63: the first whole double beyond the 64-bit range.
constexpr double twoToThe63 = 9'223'372'036'854'775'808.0;

/// Groups of 8, 4, 4, 4 and 12 hexadecimal digits joined by hyphens.
bool isCanonicalUuid(std::string_view text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char character = text[at];
        const bool hyphen = at == 8 || at == 13 || at == 18 || at == 23;
        const bool hex = (character >= '0' && character <= '9') || (character >= 'a' && character <= 'f')
                         || (character >= 'A' && character <= 'F');
        if (hyphen ? character != '-' : !hex)
            return false;
    }
    return true;
}

/// An ASCII key against a member's name as the document spells it.
bool sameKey(std::string_view name, QStringView key)
{
    if (name.size() != std::size_t(key.size()))
        return false;
    for (qsizetype at = 0; at < key.size(); ++at) {
        if (char16_t(static_cast<unsigned char>(name[std::size_t(at)])) != key[at].unicode())
            return false;
    }
    return true;
}

/// Qt's verdict on a document simdjson refuses or reads differently (a number beyond 64 bits, text that
/// is not UTF-8, a top that is not an object or a list), re-encoded as JSON that simdjson reads alike.
/// The refusals and their messages stay those the saved format has always had.
QByteArray qtNormalized(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (document.isNull()) {
        throw DecodingError(QString(), QStringLiteral("is not valid JSON (%1 at offset %2)")
                                           .arg(error.errorString())
                                           .arg(error.offset));
    }
    return document.toJson(QJsonDocument::Compact);
}

/// Whether the buffer holds simdjson's padding after the text; free space before the text does not count.
bool isPadded(const QByteArray &json)
{
    // data_ptr() only hands out the buffer's header (Qt 6.4 has no const overload); nothing is changed.
    return const_cast<QByteArray &>(json).data_ptr().freeSpaceAtEnd() >= JsonReader::padding;
}

/// The JSON text as simdjson reads it: in place when its buffer has room for simdjson's padding,
/// else copied into `copy`.
simdjson::padded_string_view padded(const QByteArray &json, simdjson::padded_string &copy)
{
    const auto size = std::size_t(json.size());
    if (isPadded(json))
        return simdjson::padded_string_view(json.constData(), size, size + std::size_t(JsonReader::padding));
    copy = simdjson::padded_string(json.constData(), size);
    return copy;
}

/// `text` without the white space that follows it up to the next separator.
std::string_view trimmedEnd(std::string_view text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool isContainer(const simdjson::dom::element &value)
{
    return value.type() == element_type::OBJECT || value.type() == element_type::ARRAY;
}

} // namespace

struct JsonReader::Document
{
    simdjson::dom::parser parser;
    simdjson::dom::element top;
};

JsonReader::JsonReader(const QJsonValue &value, const QString &path)
    : JsonReader(
        [&value] {
            auto document = std::make_shared<Document>();
            const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
            simdjson::dom::array list;
            if (document->parser.parse(json.constData(), std::size_t(json.size())).get(list) != simdjson::SUCCESS)
                throw DecodingError(QString(), QStringLiteral("is not valid JSON"));
            document->top = list.at(0).value_unsafe();
            return std::shared_ptr<const Document>(std::move(document));
        }(),
        path)
{
}

JsonReader::JsonReader(std::shared_ptr<const Document> document, const QString &path)
    : m_document(std::move(document))
    , m_value(m_document->top)
    , m_rootPath(path)
{
}

JsonReader::JsonReader(simdjson::dom::element value, const JsonReader *parent, QStringView key, qsizetype index)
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
    auto document = std::make_shared<Document>();
    simdjson::dom::element top;
    const bool unpadded = !isPadded(json);
    if (document->parser.parse(json.constData(), std::size_t(json.size()), unpadded).get(top) != simdjson::SUCCESS
        || !isContainer(top)) {
        const QByteArray normalized = qtNormalized(json);
        if (document->parser.parse(normalized.constData(), std::size_t(normalized.size())).get(top)
            != simdjson::SUCCESS)
            throw DecodingError(QString(), QStringLiteral("is not valid JSON"));
    }
    document->top = top;
    return JsonReader(std::shared_ptr<const Document>(std::move(document)), QString());
}

std::optional<QList<QByteArray>> JsonReader::listedObjectTexts(const QByteArray &json, std::string_view key)
{
    simdjson::padded_string copy;
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    simdjson::ondemand::object top;
    if (parser.iterate(padded(json, copy)).get(document) != simdjson::SUCCESS
        || document.get_object().get(top) != simdjson::SUCCESS)
        return std::nullopt;
    std::optional<QList<QByteArray>> texts;
    for (auto field : top) {
        std::string_view name;
        if (field.unescaped_key().get(name) != simdjson::SUCCESS)
            return std::nullopt;
        if (name != key)
            continue; // the member's value is skipped unread
        simdjson::ondemand::array list;
        if (field.value().get_array().get(list) != simdjson::SUCCESS)
            return std::nullopt;
        QList<QByteArray> found;
        for (auto element : list) {
            simdjson::ondemand::object object;
            std::string_view text;
            if (element.get_object().get(object) != simdjson::SUCCESS
                || object.raw_json().get(text) != simdjson::SUCCESS)
                return std::nullopt;
            text = trimmedEnd(text);
            found.append(QByteArray(text.data(), qsizetype(text.size())));
        }
        texts = std::move(found);
    }
    return texts;
}

JsonReader JsonReader::member(QStringView key) const
{
    const std::optional<simdjson::dom::element> value = find(key);
    if (!value)
        JsonReader(simdjson::dom::element(), this, key, -1).fail(QStringLiteral("is missing"));
    const JsonReader reader(*value, this, key, -1);
    if (value->is_null())
        reader.fail(QStringLiteral("is null"));
    return reader;
}

qint64 JsonReader::integer() const
{
    switch (m_value.type()) {
    case element_type::INT64:
        return m_value.get_int64().value_unsafe();
    case element_type::UINT64: // beyond the signed range by definition
        break;
    case element_type::DOUBLE: {
        const double number = m_value.get_double().value_unsafe();
        if (number == std::trunc(number) && number >= -twoToThe63 && number < twoToThe63)
            return qint64(number);
        break;
    }
    default:
        fail(QStringLiteral("should be a number"));
    }
    fail(QStringLiteral("should be a whole number within the 64-bit range"));
}

double JsonReader::number() const
{
    switch (m_value.type()) {
    case element_type::INT64:
        return double(m_value.get_int64().value_unsafe());
    case element_type::UINT64:
        return double(m_value.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return m_value.get_double().value_unsafe();
    default:
        fail(QStringLiteral("should be a number"));
    }
}

bool JsonReader::boolean() const
{
    if (m_value.type() != element_type::BOOL)
        fail(QStringLiteral("should be true or false"));
    return m_value.get_bool().value_unsafe();
}

QString JsonReader::string() const
{
    const std::string_view text = utf8();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QUuid JsonReader::uuid() const
{
    const std::string_view text = utf8();
    if (!isCanonicalUuid(text))
        fail(QStringLiteral("is not a valid UUID"));
    return QUuid::fromString(QLatin1StringView(text.data(), qsizetype(text.size())));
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

std::optional<simdjson::dom::element> JsonReader::find(QStringView key) const
{
    if (m_value.type() != element_type::OBJECT)
        fail(QStringLiteral("should be an object"));
    std::optional<simdjson::dom::element> found;
    const simdjson::dom::object object = m_value.get_object().value_unsafe();
    for (const simdjson::dom::key_value_pair member : object) {
        if (sameKey(member.key, key))
            found = member.value;
    }
    return found;
}

simdjson::dom::array JsonReader::array() const
{
    if (m_value.type() != element_type::ARRAY)
        fail(QStringLiteral("should be a list"));
    return m_value.get_array().value_unsafe();
}

std::string_view JsonReader::utf8() const
{
    if (m_value.type() != element_type::STRING)
        fail(QStringLiteral("should be a string"));
    return m_value.get_string().value_unsafe();
}
