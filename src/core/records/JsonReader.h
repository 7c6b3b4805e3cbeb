#pragma once

#include "errors/DecodingError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <QUuid>

#include <simdjson.h>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>

/// A strict reader of saved JSON: every value must have the expected kind, and every
/// failure is a DecodingError naming the member's path, such as items[2].status.
///
/// Documents are decoded with simdjson, for a library of many thousand items opens at start-up.
class JsonReader
{
public:
    /// Room that a document's buffer keeps after its text, beyond its size, to be read in place.
    static constexpr qsizetype padding = qsizetype(simdjson::SIMDJSON_PADDING);

    /// A reader of `value`, which sits at `path` in its document.
    JsonReader(const QJsonValue &value, const QString &path);

    /// The top of a whole document; text that is not JSON fails.
    [[nodiscard]] static JsonReader parse(const QByteArray &json);

    /// Called once with the number of objects in the list, before the first of them.
    using ListedObjectCount = std::function<void(qsizetype count)>;
    /// Called with each object of a list, its text as the document spells it and its place in the list.
    using ListedObjectRead = std::function<void(const JsonReader &object, QByteArrayView text, qsizetype index)>;

    /// A document read as `parse` reads it, except for the list under the top object's member `key`
    /// (its last occurrence): each of its objects is parsed on its own and handed to `read`, so that a long
    /// list never needs the memory of a whole parsed document. Returns the top, where that member then
    /// holds an empty list. None when the document is not an object whose `key` lists objects, or when
    /// simdjson refuses it; `parse` then reads it and names the fault. An exception of `read` passes
    /// through: that of the first object that failed, as if they were read in order.
    /// With `workers` above 1, a long list is read in that many runs of objects, in order within each
    /// run, the runs at once on threads of their own: `read` must then take objects from several threads.
    [[nodiscard]] static std::optional<JsonReader> parseListed(const QByteArray &json, std::string_view key,
                                                               const ListedObjectCount &count,
                                                               const ListedObjectRead &read, int workers = 1);
    /// The same for a text followed by at least `padding` readable bytes, read in place.
    [[nodiscard]] static std::optional<JsonReader> parseListed(QByteArrayView paddedJson, std::string_view key,
                                                               const ListedObjectCount &count,
                                                               const ListedObjectRead &read, int workers = 1);

    /// Where the value sits, such as items[2].status. Built only when asked for: a reader of a
    /// member or an element refers to its parent, which must outlive it.
    [[nodiscard]] QString path() const;

    /// A member of this object that must be present and not null.
    [[nodiscard]] JsonReader member(QStringView key) const;

    /// A member of this object read with `read`; absent or null gives none.
    template <typename Read>
    [[nodiscard]] auto optionalMember(QStringView key, Read read) const
        -> std::optional<std::invoke_result_t<Read, const JsonReader &>>
    {
        const std::optional<simdjson::dom::element> value = find(key);
        if (!value || value->is_null())
            return std::nullopt;
        return std::invoke(read, JsonReader(*value, this, key, -1));
    }

    /// Each element of this array read with `read`, in order.
    template <typename Read>
    [[nodiscard]] auto elements(Read read) const -> QList<std::invoke_result_t<Read, const JsonReader &>>
    {
        const simdjson::dom::array array = this->array();
        QList<std::invoke_result_t<Read, const JsonReader &>> result;
        result.reserve(qsizetype(array.size()));
        qsizetype index = 0;
        for (const simdjson::dom::element element : array)
            result.append(std::invoke(read, JsonReader(element, this, {}, index++)));
        return result;
    }

    /// A case of `Enum` named by its exact raw value.
    template <typename Enum>
    [[nodiscard]] Enum rawValue() const
    {
        const QString text = string();
        if (const std::optional<Enum> value = Enum::fromRawValue(text))
            return *value;
        fail(QStringLiteral("has the unknown value \"%1\"").arg(text));
    }

    /// A whole number that fits 64 bits; a fraction or a number out of range fails.
    [[nodiscard]] qint64 integer() const;
    [[nodiscard]] double number() const;
    [[nodiscard]] bool boolean() const;
    /// A text that the same member of the previous object read held too is given again, shared.
    [[nodiscard]] QString string() const;
    /// The 36-character hyphenated form.
    [[nodiscard]] QUuid uuid() const;
    /// Any URL that parses strictly. A text that the same member of the previous object read
    /// held too gives that URL again, shared, instead of being parsed anew.
    [[nodiscard]] QUrl url() const;
    /// Seconds since 2001-01-01 00:00:00 UTC.
    [[nodiscard]] QDateTime date() const;

    [[noreturn]] void fail(const QString &problem) const;

private:
    /// The parsed document that every reader of it refers to.
    struct Document;

    JsonReader(std::shared_ptr<const Document> document, const QString &path);
    /// The document as simdjson reads it; none when it refuses it or its top is not an object or a list.
    [[nodiscard]] static std::shared_ptr<const Document> parsed(const QByteArray &json);
    JsonReader(simdjson::dom::element value, const JsonReader *parent, QStringView key, qsizetype index);

    /// The member named `key` of this object, the last one when the key repeats; none when absent.
    [[nodiscard]] std::optional<simdjson::dom::element> find(QStringView key) const;
    [[nodiscard]] simdjson::dom::array array() const;
    [[nodiscard]] std::string_view utf8() const;
    /// The document this value belongs to; none for a reader made from a QJsonValue's copy.
    [[nodiscard]] const Document *document() const;

    /// Held by the top of a document only.
    std::shared_ptr<const Document> m_document;
    simdjson::dom::element m_value;
    /// The path of a document's top; a member or element has a parent with its key or index instead.
    QString m_rootPath;
    const JsonReader *m_parent = nullptr;
    QStringView m_key;
    qsizetype m_index = -1;
};
