#include "records/JsonReader.h"

#include "records/SavedForm.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLatin1StringView>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

using simdjson::ondemand::json_type;

namespace {

/// 2^63: the first whole double beyond the 64-bit range.
constexpr double twoToThe63 = 9'223'372'036'854'775'808.0;
/// Objects and lists nested in each other at most, the document's top included: Qt's limit.
constexpr int deepestNesting = 1024;

/// Text that simdjson does not read as JSON (as opposed to a value of another kind than expected).
struct Unreadable
{
};

/// The value of a simdjson result; Unreadable when it holds an error.
template <typename Value>
Value checked(simdjson::simdjson_result<Value> &&result)
{
    Value value;
    if (std::move(result).get(value) != simdjson::SUCCESS)
        throw Unreadable();
    return value;
}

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

bool isWhiteSpace(char character)
{
    return character == ' ' || character == '\n' || character == '\r' || character == '\t';
}

/// A member's name. Names are mostly plain: one without an escape is taken as the document spells it.
std::string_view nameOf(simdjson::ondemand::field &field)
{
    const char *const first = field.key().raw();
    const char *end = first;
    while (*end != '"' && *end != '\\')
        ++end;
    if (*end == '"')
        return std::string_view(first, std::size_t(end - first));
    return checked(field.unescaped_key());
}

/// Passes over a value that nobody reads, checking that it is JSON all the same; `depth` counts the
/// objects and lists around it.
void skip(simdjson::ondemand::value value, int depth)
{
    const json_type kind = checked(value.type());
    if ((kind == json_type::object || kind == json_type::array) && depth >= deepestNesting)
        throw Unreadable();
    switch (kind) {
    case json_type::object:
        for (auto member : checked(value.get_object())) {
            simdjson::ondemand::field field = checked(std::move(member));
            nameOf(field);
            skip(field.value(), depth + 1);
        }
        return;
    case json_type::array:
        for (auto element : checked(value.get_array()))
            skip(checked(std::move(element)), depth + 1);
        return;
    case json_type::string:
        checked(value.get_string());
        return;
    case json_type::number:
        checked(value.get_double());
        return;
    case json_type::boolean:
        checked(value.get_bool());
        return;
    case json_type::null:
        if (!checked(value.is_null()))
            throw Unreadable();
        return;
    }
}

/// Qt's verdict on a document, with Qt's reading of it encoded anew: each member once, with its last value.
QByteArray qtReading(QByteArrayView json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), json.size()), &error);
    if (document.isNull()) {
        throw DecodingError(
            QString(),
            QStringLiteral("is not valid JSON (%1 at offset %2)").arg(error.errorString()).arg(error.offset));
    }
    return document.toJson(QJsonDocument::Compact);
}

} // namespace

struct JsonReader::Document
{
    /// The last value read from a member, by the member's name.
    template <typename Value>
    struct Memo
    {
        std::string_view key;
        std::string text;
        Value value;
        bool filled = false;
    };

    /// The memo of the member `key`, made empty on its first use.
    template <typename Value>
    static Memo<Value> &memoOf(std::vector<Memo<Value>> &memos, std::string_view key)
    {
        const auto found =
            std::find_if(memos.begin(), memos.end(), [key](const Memo<Value> &memo) { return memo.key == key; });
        return found != memos.end() ? *found : memos.emplace_back(Memo<Value>{key, {}, {}, false});
    }

    simdjson::ondemand::document document;
    /// The text read: the one given, a padded copy of it, or Qt's reading of it (not `original`).
    QByteArrayView text;
    QByteArrayView given;
    bool original = true;
    /// Most items of a library share their folder and many texts, such as their status or a server's
    /// date: reading each once keeps one copy of it in memory.
    std::vector<Memo<QUrl>> urls;
    std::vector<Memo<QString>> strings;
};

JsonReader::JsonReader(simdjson::ondemand::value value, Document &document, const JsonReader *parent,
                       std::string_view key, qsizetype index)
    : m_value(value)
    , m_document(document)
    , m_parent(parent)
    , m_key(key)
    , m_index(index)
    , m_depth(parent ? parent->m_depth + 1 : 0)
{
}

void JsonReader::parseDocument(QByteArrayView json, bool padded, const std::function<void(JsonReader &)> &read)
{
    try {
        if (padded) {
            readText(json, json, read);
        } else {
            const simdjson::padded_string copy(json.data(), std::size_t(json.size()));
            readText(QByteArrayView(copy.data(), qsizetype(copy.size())), json, read);
        }
        return;
    } catch (const Unreadable &) {
    } catch (const DecodingError &) {
    }
    const simdjson::padded_string reading(qtReading(json).toStdString());
    try {
        readText(QByteArrayView(reading.data(), qsizetype(reading.size())), std::nullopt, read);
    } catch (const Unreadable &) {
        throw DecodingError(QString(), QStringLiteral("is not valid JSON"));
    }
}

void JsonReader::readText(QByteArrayView text, std::optional<QByteArrayView> given,
                          const std::function<void(JsonReader &)> &read)
{
    simdjson::ondemand::parser parser;
    // Room for every level that `skip` lets through, the top's own level and the one simdjson counts besides.
    if (parser.allocate(std::size_t(text.size()), deepestNesting + 2) != simdjson::SUCCESS)
        throw std::bad_alloc();
    Document document;
    document.document =
        checked(parser.iterate(text.data(), std::size_t(text.size()), std::size_t(text.size()) + std::size_t(padding)));
    document.text = text;
    document.given = given.value_or(QByteArrayView());
    document.original = given.has_value();
    JsonReader top(checked(document.document.get_value()), document, nullptr, {}, -1);
    read(top);
    // Past the top, nothing but white space is left.
    if (document.document.current_location().error() != simdjson::OUT_OF_BOUNDS)
        throw Unreadable();
}

QString JsonReader::path() const
{
    if (!m_parent)
        return QString();
    const QString parent = m_parent->path();
    if (m_index >= 0)
        return parent + u'[' + QString::number(m_index) + u']';
    const QString key = QString::fromLatin1(m_key.data(), qsizetype(m_key.size()));
    return parent.isEmpty() ? key : parent + u'.' + key;
}

void JsonReader::object(std::initializer_list<Member> members)
{
    Q_ASSERT(members.size() <= 64);
    expect(json_type::object, "should be an object");
    std::uint64_t seen = 0;
    // A document as written holds the members in the order they are listed.
    std::size_t next = 0;
    for (auto result : checked(m_value.get_object())) {
        simdjson::ondemand::field field = checked(std::move(result));
        const std::string_view key = nameOf(field);
        const simdjson::ondemand::value value = field.value();
        const auto named = [key](const Member &member) { return member.name == key; };
        const Member *member = next < members.size() && named(members.begin()[next])
            ? members.begin() + next
            : std::find_if(members.begin(), members.end(), named);
        if (member == members.end()) {
            skip(value, m_depth + 1);
            continue;
        }
        const auto index = std::size_t(member - members.begin());
        next = index + 1;
        // Qt's reading decides which of the two counts.
        if (seen & (std::uint64_t(1) << index))
            throw Unreadable();
        seen |= std::uint64_t(1) << index;
        JsonReader reader(value, m_document, this, member->name, -1);
        if (checked(reader.m_value.type()) != json_type::null) {
            member->read(reader);
        } else if (!checked(reader.m_value.is_null())) {
            throw Unreadable();
        } else if (member->required) {
            reader.fail(QStringLiteral("is null"));
        }
    }
    for (std::size_t index = 0; index < members.size(); ++index) {
        const Member &member = members.begin()[index];
        if (member.required && !(seen & (std::uint64_t(1) << index)))
            JsonReader({}, m_document, this, member.name, -1).fail(QStringLiteral("is missing"));
    }
}

qsizetype JsonReader::count()
{
    expect(json_type::array, "should be a list");
    return qsizetype(checked(m_value.count_elements()));
}

void JsonReader::forEachElement(const std::function<void(JsonReader &)> &read)
{
    expect(json_type::array, "should be a list");
    qsizetype index = 0;
    for (auto element : checked(m_value.get_array())) {
        JsonReader reader(checked(std::move(element)), m_document, this, {}, index++);
        read(reader);
    }
}

qint64 JsonReader::integer()
{
    expect(json_type::number, "should be a number");
    switch (checked(m_value.get_number_type())) {
    case simdjson::ondemand::number_type::signed_integer:
        return checked(m_value.get_int64());
    case simdjson::ondemand::number_type::unsigned_integer: // beyond the signed range by definition
        break;
    case simdjson::ondemand::number_type::floating_point_number: {
        const double number = checked(m_value.get_double());
        if (number == std::trunc(number) && number >= -twoToThe63 && number < twoToThe63)
            return qint64(number);
        break;
    }
    }
    fail(QStringLiteral("should be a whole number within the 64-bit range"));
}

double JsonReader::number()
{
    expect(json_type::number, "should be a number");
    return checked(m_value.get_double());
}

bool JsonReader::boolean()
{
    expect(json_type::boolean, "should be true or false");
    return checked(m_value.get_bool());
}

QString JsonReader::string()
{
    const std::string_view utf8 = this->utf8();
    if (m_key.empty())
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    Document::Memo<QString> &memo = Document::memoOf(m_document.strings, m_key);
    if (!memo.filled || memo.text != utf8) {
        memo.text = utf8;
        memo.value = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        memo.filled = true;
    }
    return memo.value;
}

QUuid JsonReader::uuid()
{
    const std::string_view text = utf8();
    if (!isCanonicalUuid(text))
        fail(QStringLiteral("is not a valid UUID"));
    return QUuid::fromString(QLatin1StringView(text.data(), qsizetype(text.size())));
}

QUrl JsonReader::url()
{
    const std::string_view utf8 = this->utf8();
    Document::Memo<QUrl> *memo = nullptr;
    if (!m_key.empty()) {
        memo = &Document::memoOf(m_document.urls, m_key);
        if (memo->filled && memo->text == utf8)
            return memo->value;
    }
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        fail(QStringLiteral("is not a valid URL"));
    if (memo) {
        memo->text = utf8;
        memo->value = url;
        memo->filled = true;
    }
    return url;
}

QDateTime JsonReader::date()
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

std::string_view JsonReader::utf8()
{
    expect(json_type::string, "should be a string");
    // Most texts hold no escape: they are taken as the document spells them, between the quotes.
    std::string_view token = m_value.raw_json_token();
    while (isWhiteSpace(token.back()))
        token.remove_suffix(1);
    const std::string_view spelled = token.substr(1, token.size() - 2);
    if (spelled.find('\\') != std::string_view::npos)
        return checked(m_value.get_string());
    checked(m_value.get_raw_json_string());
    return spelled;
}

void JsonReader::expect(json_type kind, const char *problem)
{
    if (checked(m_value.type()) != kind)
        fail(QString::fromLatin1(problem));
}

const char *JsonReader::start()
{
    return m_value.raw_json_token().data();
}

QByteArrayView JsonReader::textFrom(const char *first)
{
    if (!m_document.original)
        return {};
    // The value ends where the token after it starts, less the white space between them.
    const char *end = m_document.text.data() + m_document.text.size();
    if (const auto next = m_document.document.current_location(); next.error() == simdjson::SUCCESS)
        end = next.value_unsafe();
    while (end > first && isWhiteSpace(end[-1]))
        --end;
    return m_document.given.sliced(first - m_document.text.data(), end - first);
}
