#pragma once

#include "errors/DecodingError.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <simdjson.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

/// A strict reader of saved JSON, in one pass over the text with simdjson's on-demand parser: every
/// value must have the expected kind, and every failure is a DecodingError naming the member's path,
/// such as items[2].status. Members with other names are passed over, but must be JSON all the same.
///
/// A reader stands for one value of a document while `parse` reads it; reading the value uses it up.
class JsonReader
{
public:
    /// Readable bytes that a text needs after its end to be read in place.
    static constexpr qsizetype padding = qsizetype(simdjson::SIMDJSON_PADDING);

    /// One member of an object, as `object` reads it.
    struct Member
    {
        std::string_view name;
        /// Reads the member's value; never called for a member that is absent or null.
        std::function<void(JsonReader &value)> read;
        /// Whether an object without it, or with it null, fails.
        bool required = true;
    };

    /// What `read` makes of the whole document `json`, handed its top value. Text that is not JSON
    /// fails, and so does anything after the top. `json` is read in place when `padding` readable
    /// bytes follow it (`padded`), else from a copy.
    ///
    /// A document that simdjson refuses or that does not decode is read once more as Qt reads it
    /// (a member named twice counts once, with its last value; text that is not UTF-8 is mended);
    /// the outcome of that second reading stands, and text that Qt refuses too fails as not JSON.
    template <typename Read>
    [[nodiscard]] static auto parse(QByteArrayView json, Read read, bool padded = false)
        -> std::invoke_result_t<Read, JsonReader &>
    {
        std::optional<std::invoke_result_t<Read, JsonReader &>> result;
        parseDocument(json, padded, [&](JsonReader &top) { result.emplace(std::invoke(read, top)); });
        return std::move(*result);
    }

    JsonReader(const JsonReader &) = delete;
    JsonReader &operator=(const JsonReader &) = delete;

    /// Where the value sits, such as items[2].status.
    [[nodiscard]] QString path() const;

    /// Reads this object member by member: each member named in `members` with its own `read`, in
    /// the document's order. A required member that is missing or null fails.
    void object(std::initializer_list<Member> members);

    /// Each element of this list read with `read`, in order.
    template <typename Read>
    [[nodiscard]] auto elements(Read read) -> QList<std::invoke_result_t<Read, JsonReader &>>
    {
        QList<std::invoke_result_t<Read, JsonReader &>> result;
        result.reserve(count());
        forEachElement([&](JsonReader &element) { result.append(std::invoke(read, element)); });
        return result;
    }

    /// What `read` makes of this value, and the value's text within the text given to `parse`; empty
    /// when the document was read as Qt reads it (see parse), for that is not the text given.
    template <typename Read>
    [[nodiscard]] auto spelled(Read read) -> std::pair<std::invoke_result_t<Read, JsonReader &>, QByteArrayView>
    {
        const char *first = start();
        auto value = std::invoke(read, *this);
        return {std::move(value), textFrom(first)};
    }

    /// A case of `Enum` named by its exact raw value.
    template <typename Enum>
    [[nodiscard]] Enum rawValue()
    {
        const QString text = string();
        if (const std::optional<Enum> value = Enum::fromRawValue(text))
            return *value;
        fail(QStringLiteral("has the unknown value \"%1\"").arg(text));
    }

    /// A whole number that fits 64 bits; a fraction or a number out of range fails.
    [[nodiscard]] qint64 integer();
    [[nodiscard]] double number();
    [[nodiscard]] bool boolean();
    /// A text that the same member of the previous object read held too is given again, shared.
    [[nodiscard]] QString string();
    /// The 36-character hyphenated form.
    [[nodiscard]] QUuid uuid();
    /// Any URL that parses strictly. A text that the same member of the previous object read
    /// held too gives that URL again, shared, instead of being parsed anew.
    [[nodiscard]] QUrl url();
    /// Seconds since 2001-01-01 00:00:00 UTC.
    [[nodiscard]] QDateTime date();

    [[noreturn]] void fail(const QString &problem) const;

private:
    /// The document being read, with what its readers share.
    struct Document;

    JsonReader(simdjson::ondemand::value value, Document &document, const JsonReader *parent, std::string_view key,
               qsizetype index);

    static void parseDocument(QByteArrayView json, bool padded, const std::function<void(JsonReader &)> &read);
    /// Reads `text`, which has simdjson's padding after it, with `read`. `given` is the text the caller
    /// gave when `text` holds the same bytes; none when `text` is Qt's reading of it.
    static void readText(QByteArrayView text, std::optional<QByteArrayView> given,
                         const std::function<void(JsonReader &)> &read);

    /// The number of elements of this list.
    [[nodiscard]] qsizetype count();
    void forEachElement(const std::function<void(JsonReader &)> &read);
    /// The value's text without its quotes; fails when it is no string.
    [[nodiscard]] std::string_view utf8();
    /// Fails unless the value is of the kind `kind`; `problem` says what it should be.
    void expect(simdjson::ondemand::json_type kind, const char *problem);
    [[nodiscard]] const char *start();
    [[nodiscard]] QByteArrayView textFrom(const char *first);

    simdjson::ondemand::value m_value;
    Document &m_document;
    /// A member or element refers to its parent, which outlives it.
    const JsonReader *m_parent = nullptr;
    std::string_view m_key;
    qsizetype m_index = -1;
    /// Objects and lists around the value.
    int m_depth = 0;
};
