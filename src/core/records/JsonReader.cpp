#include "records/JsonReader.h"

#include "records/SavedForm.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLatin1StringView>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <system_error>
#include <exception>
#include <iterator>
#include <vector>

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
        throw DecodingError(
            QString(),
            QStringLiteral("is not valid JSON (%1 at offset %2)").arg(error.errorString()).arg(error.offset));
    }
    return document.toJson(QJsonDocument::Compact);
}

/// The JSON text copied with room for simdjson's padding.
simdjson::padded_string_view padded(const QByteArray &json, simdjson::padded_string &copy)
{
    copy = simdjson::padded_string(json.constData(), std::size_t(json.size()));
    return copy;
}

bool isWhiteSpace(char character)
{
    return character == ' ' || character == '\n' || character == '\r' || character == '\t';
}

/// Where the objects of the top object's list under a key sit in a document, and the list's brackets.
struct ListedSpans
{
    qsizetype open = 0;
    qsizetype close = 0;
    /// Offset and length of each object's text.
    QList<std::pair<qsizetype, qsizetype>> objects;
};

/// A forward scan of a JSON text that tells values apart without reading them: a plain pass over the
/// bytes, with no index of the whole document. It trusts the text to be well formed; whatever it
/// passes over is checked by a real parse afterwards.
class JsonScan
{
public:
    explicit JsonScan(std::string_view text)
        : m_text(text)
    {
    }

    [[nodiscard]] std::size_t at() const { return m_at; }
    [[nodiscard]] std::string_view text() const { return m_text; }
    void seek(std::size_t at) { m_at = at; }
    [[nodiscard]] bool atEnd() const { return m_at >= m_text.size(); }
    [[nodiscard]] char peek() const { return m_text[m_at]; }

    void skipWhiteSpace()
    {
        while (!atEnd() && isWhiteSpace(m_text[m_at]))
            ++m_at;
    }
    /// Takes `character` after any white space; false when something else comes.
    bool take(char character)
    {
        skipWhiteSpace();
        if (atEnd() || m_text[m_at] != character)
            return false;
        ++m_at;
        return true;
    }
    /// Passes over a string whose opening quote is next; its text with both quotes, or none when
    /// the text ends first.
    std::optional<std::string_view> string()
    {
        const std::size_t first = m_at;
        std::size_t at = m_at + 1;
        for (;;) {
            const std::size_t quote = m_text.find('"', at);
            if (quote == std::string_view::npos)
                return std::nullopt;
            std::size_t backslashes = 0;
            while (m_text[quote - 1 - backslashes] == '\\')
                ++backslashes;
            at = quote + 1;
            if (backslashes % 2 == 0)
                break;
        }
        m_at = at;
        return m_text.substr(first, at - first);
    }
    /// Passes over the value that starts next; false when the text ends first.
    bool value()
    {
        skipWhiteSpace();
        if (atEnd())
            return false;
        const char first = m_text[m_at];
        if (first == '"')
            return string().has_value();
        if (first != '{' && first != '[') {
            while (!atEnd() && !isWhiteSpace(peek()) && peek() != ',' && peek() != '}' && peek() != ']')
                ++m_at;
            return true;
        }
        std::size_t depth = 0;
        while (!atEnd()) {
            const char character = m_text[m_at];
            if (character == '"') {
                if (!string())
                    return false;
                continue;
            }
            ++m_at;
            if (character == '{' || character == '[')
                ++depth;
            else if ((character == '}' || character == ']') && --depth == 0)
                return true;
        }
        return false;
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

/// A member's name as the document spells it (with its quotes) against `key`; a name with escapes
/// is unescaped by `parser` first.
bool isKey(std::string_view name, std::string_view key, simdjson::dom::parser &parser)
{
    if (name.find('\\') == std::string_view::npos)
        return name.substr(1, name.size() - 2) == key;
    std::string_view unescaped;
    return parser.parse(name.data(), name.size()).get(unescaped) == simdjson::SUCCESS && unescaped == key;
}

/// An object's offset and length in the text.
using Span = std::pair<qsizetype, qsizetype>;

/// Objects of a list read ahead by a helper thread, from a place only guessed to start one: at each "},{"
/// from `from` on, the objects that follow each other from its brace, as one run, until one starts at or
/// after `until`. A guess may fall inside a string or a nested list; its run is then of no use, but a run
/// never holds a wrong span for a place where an object of the list really starts, for a span depends on
/// the text from its start alone.
std::vector<std::vector<Span>> objectsAhead(std::string_view text, std::size_t from, std::size_t until)
{
    std::vector<std::vector<Span>> runs;
    for (std::size_t at = from; at < until;) {
        const std::size_t guess = text.find("},{", at);
        if (guess == std::string_view::npos || guess + 2 >= until)
            break;
        JsonScan scan(text);
        scan.seek(guess + 2);
        std::vector<Span> run;
        for (;;) {
            const std::size_t first = scan.at();
            if (scan.atEnd() || scan.peek() != '{' || !scan.value())
                break;
            run.emplace_back(qsizetype(first), qsizetype(scan.at() - first));
            if (first >= until || !scan.take(','))
                break;
            scan.skipWhiteSpace();
        }
        at = std::max(scan.at(), guess + 3);
        const bool reachedEnd = !run.empty() && std::size_t(run.back().first) >= until;
        if (!run.empty())
            runs.push_back(std::move(run));
        if (reachedEnd)
            break;
    }
    return runs;
}

/// The objects read ahead from `start` on, when a run holds an object starting there.
std::optional<std::pair<const std::vector<Span> *, std::size_t>> aheadFrom(const std::vector<std::vector<Span>> &runs,
                                                                           qsizetype start)
{
    for (const std::vector<Span> &run : runs) {
        if (start < run.front().first || start > run.back().first)
            continue;
        const auto found = std::lower_bound(run.begin(), run.end(), start,
                                            [](const Span &span, qsizetype at) { return span.first < at; });
        if (found != run.end() && found->first == start)
            return std::pair{&run, std::size_t(found - run.begin())};
    }
    return std::nullopt;
}

/// The objects of the list `scan` is at, up to its closing bracket; none when it holds anything else.
/// A long list is read by up to `workers` threads: the others read ahead from places spread over it, and
/// this one takes over their objects from the first place where its own reading meets one of theirs.
std::optional<ListedSpans> listedObjects(JsonScan &scan, int workers)
{
    ListedSpans spans;
    spans.open = qsizetype(scan.at());
    scan.take('[');
    if (scan.take(']')) {
        spans.close = qsizetype(scan.at()) - 1;
        return spans;
    }
    // Below this, a thread costs more than the part of the scan it would take.
    constexpr std::size_t bytesPerWorker = 1024 * 1024;
    const std::size_t begin = scan.at();
    const std::size_t length = scan.text().size() - begin;
    const auto parts = std::size_t(std::clamp<qsizetype>(qsizetype(length / bytesPerWorker), 1, std::max(workers, 1)));
    const auto partStart = [&](std::size_t part) { return begin + length * part / parts; };
    std::vector<std::vector<std::vector<Span>>> ahead(parts);
    std::vector<std::jthread> helpers;
    for (std::size_t part = 1; part < parts; ++part) {
        try {
            helpers.emplace_back([&ahead, text = scan.text(), part, from = partStart(part),
                                  until = partStart(part + 1)] { ahead[part] = objectsAhead(text, from, until); });
        } catch (const std::system_error &) {
            break; // no thread to spare: this one reads that part too
        }
    }
    std::vector<std::vector<Span>> runs;
    do {
        scan.skipWhiteSpace();
        const std::size_t first = scan.at();
        if (!helpers.empty() && first >= partStart(1)) {
            helpers.clear(); // joins them
            for (std::vector<std::vector<Span>> &part : ahead)
                std::move(part.begin(), part.end(), std::back_inserter(runs));
        }
        if (const auto found = aheadFrom(runs, qsizetype(first))) {
            const auto [run, index] = *found;
            spans.objects.append(QList<Span>(run->begin() + qsizetype(index), run->end()));
            scan.seek(std::size_t(run->back().first + run->back().second));
            continue;
        }
        if (scan.atEnd() || scan.peek() != '{' || !scan.value())
            return std::nullopt;
        spans.objects.append({qsizetype(first), qsizetype(scan.at() - first)});
    } while (scan.take(','));
    if (!scan.take(']'))
        return std::nullopt;
    spans.close = qsizetype(scan.at()) - 1;
    return spans;
}

/// The list under the top object's last member `key`, found by a plain scan; none when the document
/// is not an object or that member is not a list of objects. The values it passes over are not checked.
std::optional<ListedSpans> findListedObjects(std::string_view text, std::string_view key, simdjson::dom::parser &parser,
                                             int workers)
{
    JsonScan scan(text);
    if (!scan.take('{'))
        return std::nullopt;
    std::optional<ListedSpans> found;
    if (scan.take('}'))
        return found;
    do {
        scan.skipWhiteSpace();
        if (scan.atEnd() || scan.peek() != '"')
            return std::nullopt;
        const std::optional<std::string_view> name = scan.string();
        if (!name || !scan.take(':'))
            return std::nullopt;
        scan.skipWhiteSpace();
        if (!isKey(*name, key, parser)) {
            if (!scan.value())
                return std::nullopt;
            continue;
        }
        if (scan.atEnd() || scan.peek() != '[')
            return std::nullopt;
        found = listedObjects(scan, workers);
        if (!found)
            return std::nullopt;
    } while (scan.take(','));
    if (!scan.take('}'))
        return std::nullopt;
    return found;
}

bool isContainer(const simdjson::dom::element &value)
{
    return value.type() == element_type::OBJECT || value.type() == element_type::ARRAY;
}

} // namespace

struct JsonReader::Document
{
    /// The last value read from a member, by the member's name.
    template <typename Value>
    struct Memo
    {
        QStringView key;
        std::string text;
        Value value;
        bool filled = false;
    };

    /// The memo of the member `key`, made empty on its first use.
    template <typename Value>
    static Memo<Value> &memoOf(std::vector<Memo<Value>> &memos, QStringView key)
    {
        const auto found =
            std::find_if(memos.begin(), memos.end(), [key](const Memo<Value> &memo) { return memo.key == key; });
        return found != memos.end() ? *found : memos.emplace_back(Memo<Value>{key, {}, {}, false});
    }

    simdjson::dom::parser parser;
    simdjson::dom::element top;
    /// Most items of a library share their folder and many texts, such as their status or a server's
    /// date: reading each once keeps one copy of it in memory and spares the fresh pages of the others.
    mutable std::vector<Memo<QUrl>> urls;
    mutable std::vector<Memo<QString>> strings;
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
    , m_value(m_document ? m_document->top : simdjson::dom::element())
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
    std::shared_ptr<const Document> document = parsed(json);
    if (!document) {
        document = parsed(qtNormalized(json));
        if (!document)
            throw DecodingError(QString(), QStringLiteral("is not valid JSON"));
    }
    return JsonReader(std::move(document), QString());
}

std::shared_ptr<const JsonReader::Document> JsonReader::parsed(const QByteArray &json)
{
    auto document = std::make_shared<Document>();
    simdjson::dom::element top;
    if (document->parser.parse(json.constData(), std::size_t(json.size())).get(top) != simdjson::SUCCESS
        || !isContainer(top))
        return nullptr;
    document->top = top;
    return document;
}

std::optional<JsonReader> JsonReader::parseListed(const QByteArray &json, std::string_view key,
                                                  const ListedObjectCount &count, const ListedObjectRead &read,
                                                  int workers)
{
    simdjson::padded_string copy;
    const simdjson::padded_string_view text = padded(json, copy);
    // The texts handed over lie in `json` itself, also when it was read from a padded copy.
    return parseListed(
        QByteArrayView(text.data(), qsizetype(text.size())), key, count,
        [&](const JsonReader &object, QByteArrayView objectText, qsizetype index) {
            read(object, QByteArrayView(json.constData() + (objectText.data() - text.data()), objectText.size()),
                 index);
        },
        workers);
}

std::optional<JsonReader> JsonReader::parseListed(QByteArrayView json, std::string_view key,
                                                  const ListedObjectCount &count, const ListedObjectRead &read,
                                                  int workers)
{
    simdjson::dom::parser keyParser;
    const std::string_view text(json.data(), std::size_t(json.size()));
    const std::optional<ListedSpans> spans = findListedObjects(text, key, keyParser, workers);
    if (!spans)
        return std::nullopt;
    // The rest is checked as `parse` checks a whole document: the document with that list emptied.
    const QByteArray restText = json.first(spans->open + 1).toByteArray() + json.sliced(spans->close).toByteArray();
    std::shared_ptr<const Document> rest = parsed(restText);
    if (!rest)
        return std::nullopt;
    const QString listPath = QString::fromUtf8(key.data(), qsizetype(key.size()));
    const qsizetype total = spans->objects.size();
    count(total);

    /// How a run of objects ended: at the place of its first failure, with the exception `read` threw
    /// there (none: simdjson refused the object), or at none.
    struct Run
    {
        qsizetype failedAt = -1;
        std::exception_ptr error;
    };
    // Fewer objects than this per thread are not worth a thread; the threads take runs of a few hundred
    // objects one after the other, so that one slowed down by other work holds up the end by one run at most.
    constexpr qsizetype objectsPerWorker = 2048;
    constexpr qsizetype objectsPerRun = 256;
    const auto threads = std::size_t(std::clamp<qsizetype>(total / objectsPerWorker, 1, std::max(workers, 1)));
    const auto runs = threads == 1 ? std::size_t(1) : std::size_t((total + objectsPerRun - 1) / objectsPerRun);
    std::vector<Run> outcomes(runs);
    std::atomic<std::size_t> nextRun = 0;
    // No run after one that failed needs reading: the failure nearest the start is the one told.
    std::atomic<std::size_t> failedRun = runs;
    const auto firstOf = [&](std::size_t run) { return total * qsizetype(run) / qsizetype(runs); };
    const auto readRun = [&](std::size_t run, simdjson::dom::parser &objectParser, const JsonReader &list) {
        const qsizetype last = firstOf(run + 1);
        Run &outcome = outcomes[run];
        for (qsizetype index = firstOf(run); index < last; ++index) {
            const auto [offset, length] = spans->objects.at(index);
            simdjson::dom::element object;
            // Read in place: the rest of the document follows each object, so the padding is there.
            if (objectParser.parse(text.data() + offset, std::size_t(length), false).get(object) != simdjson::SUCCESS) {
                outcome.failedAt = index;
                return;
            }
            try {
                read(JsonReader(object, &list, {}, index), QByteArrayView(json.constData() + offset, length), index);
            } catch (...) {
                outcome = {index, std::current_exception()};
                return;
            }
        }
    };
    const auto readRuns = [&](bool first) {
        // Each thread has a parser and URL memos of its own; the first uses the rest's.
        const std::shared_ptr<const Document> document = first ? rest : parsed(restText);
        simdjson::dom::parser objectParser;
        // Each object sits two levels down in the whole document.
        const bool ready =
            document && objectParser.allocate(64 * 1024, simdjson::DEFAULT_MAX_DEPTH - 2) == simdjson::SUCCESS;
        const JsonReader list(document, listPath);
        for (std::size_t run = nextRun++; run < runs && run < failedRun; run = nextRun++) {
            if (ready)
                readRun(run, objectParser, list);
            else
                outcomes[run].failedAt = firstOf(run);
            if (outcomes[run].failedAt >= 0) {
                std::size_t failed = failedRun;
                while (run < failed && !failedRun.compare_exchange_weak(failed, run)) {}
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (std::size_t thread = 1; thread < threads; ++thread) {
            try {
                helpers.emplace_back(readRuns, false);
            } catch (const std::system_error &) {
                break; // no thread to spare: the others read its runs
            }
        }
        readRuns(true);
    }
    for (const Run &outcome : outcomes) {
        if (outcome.failedAt < 0)
            continue;
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        return std::nullopt;
    }
    return JsonReader(std::move(rest), QString());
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
    const std::string_view utf8 = this->utf8();
    const Document *document = this->document();
    if (!document || m_key.isEmpty())
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    Document::Memo<QString> &memo = Document::memoOf(document->strings, m_key);
    if (!memo.filled || memo.text != utf8) {
        memo.text = utf8;
        memo.value = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        memo.filled = true;
    }
    return memo.value;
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
    const std::string_view utf8 = this->utf8();
    const Document *document = this->document();
    Document::Memo<QUrl> *memo = nullptr;
    if (document && !m_key.isEmpty()) {
        memo = &Document::memoOf(document->urls, m_key);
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

const JsonReader::Document *JsonReader::document() const
{
    const JsonReader *reader = this;
    while (reader->m_parent)
        reader = reader->m_parent;
    return reader->m_document.get();
}

std::string_view JsonReader::utf8() const
{
    if (m_value.type() != element_type::STRING)
        fail(QStringLiteral("should be a string"));
    return m_value.get_string().value_unsafe();
}
