/*
 * Tests JsonReader, which decodes through callbacks. parse hands the top value to a function and
 * returns what it returns; object sends each listed key to its callback, elements visits each list
 * item, and spelled also yields the exact bytes an object took in the input. A value of the wrong
 * kind throws DecodingError naming its path, while text that is not JSON throws one with an empty
 * path and a "not valid JSON" description, even when that fault lies after a kind fault. Inputs
 * simdjson refuses but Qt accepts must read as Qt reads them, and long generated lists check
 * object splitting and string sharing.
 */
#include "records/JsonReader.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

/// What a reader of {"items":[{"n":…},…]} met: each object's "n", its text and its path.
struct Listed
{
    QList<qint64> numbers;
    QList<QByteArray> texts;
    // Paths as each object reports them, such as items[1].
    QStringList paths;
};

// Reads the object's "n" member as an integer; the fault tests show that a missing, null or string
// "n" throws with a path ending in .n rather than leaving 0.
qint64 memberN(JsonReader &object)
{
    qint64 n = 0;
    object.object({{"n", [&n](JsonReader &value) { n = value.integer(); }}});
    return n;
}

Listed listed(const QByteArray &json)
{
    // The lambda's return becomes parse's result, so listed returns what it gathered.
    return JsonReader::parse(json, [](JsonReader &top) {
        Listed result;
        top.object({{"items", [&result](JsonReader &items) {
                         (void)items.elements([&result](JsonReader &object) {
                             result.paths.append(object.path());
                             // Runs memberN on the object and pairs its result with the object's
                             // text as spelled in the input; the text is copied into a QByteArray
                             // so it stays valid after parse returns.
                             const auto [number, text] = object.spelled(&memberN);
                             result.numbers.append(number);
                             result.texts.append(text.toByteArray());
                             return number;
                         });
                     }}});
        return result;
    });
}

/// The decoding error that reading `json` as `listed` does throws; none when it reads.
std::optional<DecodingError> listingError(const QByteArray &json)
{
    // Only DecodingError is turned into a result; any other exception still escapes the test
    // helper.
    try {
        (void)listed(json);
    } catch (const DecodingError &error) {
        return error;
    }
    return std::nullopt;
}

// One listing case: the n values and exact object texts the json must yield, in order.
struct ListedCase
{
    const char *description;
    QByteArray json;
    QList<qint64> numbers;
    QList<QByteArray> texts;
};

/// A list of `count` objects, `fault` spelling those at some places otherwise.
QByteArray longList(qsizetype count, const std::function<QByteArray(qsizetype)> &object,
                    const QMap<qsizetype, QByteArray> &fault = {}, const QByteArray &separator = ",")
{
    // Members sit before and after items, the latter holding objects of its own, so the reader
    // must find where items ends and go on past it.
    QByteArray json = R"({"version":1,"items":[)";
    for (qsizetype index = 0; index < count; ++index) {
        json += index > 0 ? separator : QByteArray();
        // A fault at this index replaces the generated object; elsewhere the object's own text is
        // used.
        json += fault.value(index, object(index));
    }
    return json + R"(],"after":[{"n":1},{"n":2}]})";
}

// Gives {"n":index}, so each object's n equals its position and its text is known exactly.
QByteArray plainObject(qsizetype index)
{
    return R"({"n":)" + QByteArray::number(index) + "}";
}

} // namespace

// Each case checks both decoded values and byte-exact texts: whitespace inside an object is part
// of its text but whitespace around it is not, and brackets, quotes and backslashes inside strings
// must not end an object early.
TEST(JsonReaderTest, EachObjectOfAListComesWithItsTextAsTheDocumentSpellsIt)
{
    const QList<ListedCase> cases = {
        {"compact", R"({"version":1,"items":[{"n":1},{"n":2,"m":"x"}]})", {1, 2}, {R"({"n":1})", R"({"n":2,"m":"x"})"}},
        {"a key spelled with an escape", R"({"item\u0073":[{"n":3}]})", {3}, {R"({"n":3})"}},
        {"nested objects and lists, brackets in texts",
         R"({"items":[{"a":{"items":[{"n":9}]},"s":"}],[{","n":4},{"n":5,"b":[[],{}]}]})",
         {4, 5},
         {R"({"a":{"items":[{"n":9}]},"s":"}],[{","n":4})", R"({"n":5,"b":[[],{}]})"}},
        {"white space between the objects",
         "{ \"items\" : [ {\"n\":6} ,\n\t{ \"n\" : 7 } \r\n] }",
         {6, 7},
         {R"({"n":6})", R"({ "n" : 7 })"}},
        {"escaped quotes and backslashes in texts",
         R"({"s\"":"\\","items":[{"s":"\\\"}],","n":8},{"s":"a\\","n":9}],"t":"]\""})",
         {8, 9},
         {R"({"s":"\\\"}],","n":8})", R"({"s":"a\\","n":9})"}},
        {"an empty list", R"({"items":[],"version":1})", {}, {}},
        // Read as Qt reads it, which keeps the last: its texts are not the file's.
        {"the last of a repeated key",
         R"({"items":[{"n":1}],"other":{"items":[{"n":7}]},"items":[{"n":2}]})",
         {2},
         {QByteArray()}},
    };
    for (const ListedCase &test : cases) {
        SCOPED_TRACE(test.description);
        const Listed result = listed(test.json);
        EXPECT_EQ(result.numbers, test.numbers);
        EXPECT_EQ(result.texts, test.texts);
    }
}

// With true as parse's third argument the texts are views into the caller's bytes rather than
// copies.
TEST(JsonReaderTest, TextsLieInTheBytesGivenWhenTheyAreReadInPlace)
{
    const QByteArray json = R"({"items":[{"n":1}, {"n":2}]})";
    // JsonReader::padding zero bytes follow the JSON but lie outside the view passed in, so the
    // reader has spare bytes to read past the end without them being part of the text.
    QByteArray padded = json + QByteArray(JsonReader::padding, '\0');
    const QByteArrayView text = QByteArrayView(padded).first(json.size());
    const QList<QByteArrayView> texts = JsonReader::parse(
        text,
        [](JsonReader &top) {
            QList<QByteArrayView> spelled;
            top.object({{"items", [&spelled](JsonReader &items) {
                             (void)items.elements([&spelled](JsonReader &object) {
                                 spelled.append(object.spelled(&memberN).second);
                                 return 0;
                             });
                         }}});
            return spelled;
        },
        true);
    ASSERT_EQ(texts.size(), 2);
    // Pointer equality proves the first text is no copy; padded must outlive texts since they
    // point into it.
    EXPECT_EQ(texts.at(0).data(), padded.constData() + json.indexOf("{\"n\":1}"));
    EXPECT_EQ(texts.at(1), "{\"n\":2}");
}

// Paths name list items by index and members by dotted key. A wrong kind, a missing or null
// member, or a number too large for 64 bits reports the innermost place; with a repeated items
// key, the last, a number, is at fault. A top that is not an object reports an empty path, and
// none of these descriptions may say not valid JSON.
TEST(JsonReaderTest, EveryValueIsNamedByItsPlace)
{
    EXPECT_EQ(listed(R"({"items":[{"n":1},{"n":2}]})").paths, (QStringList{u"items[0]"_s, u"items[1]"_s}));
    const QList<std::pair<QByteArray, QString>> faults = {
        {R"({"items":[{"n":1},{"n":"2"}]})", u"items[1].n"_s},
        {R"({"items":[{"n":1},{}]})", u"items[1].n"_s},
        {R"({"items":[{"n":1},{"n":null}]})", u"items[1].n"_s},
        {R"({"items":[{"n":1},2]})", u"items[1]"_s},
        {R"({"items":{"n":1}})", u"items"_s},
        {R"({"version":1})", u"items"_s},
        {R"({"items":[{"n":1}],"items":3})", u"items"_s},
        {R"({"items":[{"n":18446744073709551616}]})", u"items[0].n"_s},
        {"[]", QString()},
    };
    for (const auto &[json, path] : faults) {
        SCOPED_TRACE(json.toStdString());
        const std::optional<DecodingError> error = listingError(json);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->path(), path);
        // Streams the message so a failure shows the whole error text.
        EXPECT_FALSE(error->description().contains(u"not valid JSON"_s)) << error->what();
    }
}

// The path is empty for any fault of the text itself, whether it lies between objects, inside one,
// in a member nothing reads, after the top value or in bytes that are not UTF-8, and even when a
// value of the wrong kind comes first.
TEST(JsonReaderTest, TextThatIsNotJsonFailsAsSuchWhereverTheFaultLies)
{
    // Each a fault of the text itself, some after a member that would fail to decode.
    const QByteArray tooDeep = QByteArray(1024, '[') + QByteArray(1024, ']');
    for (const QByteArray &json : {
             QByteArray(), QByteArray("{"), QByteArray("null"), QByteArray("\"items\""),
             QByteArray(R"({"items":[{"n":1},]})"), // a fault between the objects
             QByteArray(R"({"items":[{"n":1,}]})"), // a fault inside an object
             QByteArray(R"({"items":[{"n":1}],"other":[1,,2]})"), // a fault in a member passed over
             QByteArray(R"({"items":[{"n":1}],"other":nul})"), QByteArray(R"({"items":[{"n":1}],"other":1e400})"),
             QByteArray(R"({"items":[{"n":1}]} trailing)"), // text after the top
             QByteArray(R"({"items":[{"n":"x"}],"other":[1,,2]})"),
             QByteArray(R"({"items":[{"n":1}],"other":)") + tooDeep + "}",
             QByteArray("{\"items\":[{\"n\":1,\"s\":\"\xff\"}]}"), // not UTF-8
         }) {
        SCOPED_TRACE(json.left(80).toStdString());
        const std::optional<DecodingError> error = listingError(json);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->path(), QString());
        EXPECT_TRUE(error->description().contains(u"not valid JSON"_s)) << error->what();
    }
}

// Duplicate keys keep the last value, so a string n followed by a number reads the number. An
// unescaped control character, a number starting with a dot and a leading byte-order mark are
// accepted.
TEST(JsonReaderTest, WhatSimdjsonRefusesButQtReadsIsReadAsQtReadsIt)
{
    // Inside "other" this reaches the deepest nesting still read; tooDeep in the test above is one
    // level deeper and fails as not JSON.
    const QByteArray deepest = QByteArray(1023, '[') + QByteArray(1023, ']');
    const QList<std::pair<QByteArray, QList<qint64>>> cases = {
        {R"({"items":[{"n":1,"n":5}]})", {5}},
        {R"({"items":[{"n":"x","n":6}]})", {6}},
        {"{\"items\":[{\"n\":7,\"s\":\"a\x01z\"}]}", {7}}, // a control character unescaped
        {R"({"items":[{"n":8,"x":.5}]})", {8}},
        {"\xEF\xBB\xBF{\"items\":[{\"n\":9}]}", {9}}, // a byte-order mark
        {R"({"items":[{"n":10}],"other":)" + deepest + "}", {10}},
    };
    for (const auto &[json, numbers] : cases) {
        SCOPED_TRACE(json.left(80).toStdString());
        EXPECT_EQ(listed(json).numbers, numbers);
    }
}

// Each of 10,000 objects must be read once and in order, checked by value and by text.
TEST(JsonReaderTest, ALongListReadsEveryObjectOnceAndNamesTheFirstFault)
{
    const QByteArray json = longList(10'000, &plainObject);
    const Listed result = listed(json);
    ASSERT_EQ(result.numbers.size(), 10'000);
    for (qsizetype index = 0; index < result.numbers.size(); ++index) {
        ASSERT_EQ(result.numbers.at(index), index);
        ASSERT_EQ(result.texts.at(index), plainObject(index));
    }

    const std::optional<DecodingError> first =
        listingError(longList(10'000, &plainObject, {{1'000, R"({"n":"x"})"}, {9'000, R"({"n":true})"}}));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->path(), u"items[1000].n"_s);
    // A fault of the text wins over a value of the wrong kind before it.
    const std::optional<DecodingError> text =
        listingError(longList(10'000, &plainObject, {{1'000, R"({"n":"x"})"}, {9'000, R"({"n":1,})"}}));
    ASSERT_TRUE(text.has_value());
    // The syntax fault at 9000 outranks the kind fault at 1000, so no path is given.
    EXPECT_EQ(text->path(), QString());
}

// The generated objects hold strings and nested lists that spell "},{" and escaped quotes, so each
// object's bounds can be found only by reading its structure; all 40,000 texts must match exactly
// with both plain and spaced separators.
TEST(JsonReaderTest, ObjectsWhoseTextsLookLikeBoundariesAreToldApart)
{
    // Nested lists of objects and strings spell "},{" and escaped quotes around where each object starts.
    const auto object = [](qsizetype index) {
        const QByteArray n = QByteArray::number(index);
        return R"({"n":)" + n + R"(,"parts":[{"i":0},{"i":1,"s":"},{\"n\":1}"}],"name":"a\"},{\"n\":)" + n
            + R"(\\","more":[{},{"x":[{"y":"]"}]}]})";
    };
    for (const QByteArray &separator : {QByteArray(","), QByteArray(" ,\n ")}) {
        const Listed result = listed(longList(40'000, object, {}, separator));
        ASSERT_EQ(result.texts.size(), 40'000);
        for (qsizetype index = 0; index < result.texts.size(); ++index)
            ASSERT_EQ(result.texts.at(index), object(index)) << index;
    }

    // Two objects run together near the end.
    const std::optional<DecodingError> error =
        listingError(longList(40'000, object, {{39'000, object(39'000) + object(39'001)}}));
    // Two objects with no comma between them are a fault of the text, so the path is empty.
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->path(), QString());
}

// Eight objects repeat short texts across "s", "t" and "u"; each must decode to its own value
// while equal strings come back sharing storage.
TEST(JsonReaderTest, TextsAndUrlsRepeatedAcrossObjectsAreSharedYetEachReadsItsOwnValue)
{
    // Texts that run after one another, with near misses: a prefix, an empty text, a repeat after another.
    const QStringList texts = {u"a"_s, u"a"_s, u"ab"_s, u"a"_s, u""_s, u""_s, u"b"_s, u"a"_s};
    QByteArray json = R"({"items":[)";
    for (const QString &text : texts) {
        // A comma goes before every object but the first, which follows the opening bracket.
        json += json.endsWith('[') ? "" : ",";
        json += R"({"s":")" + text.toUtf8() + R"(","t":")" + text.toUtf8() + R"(","u":"http://host/)" + text.toUtf8()
            + R"("})";
    }
    json += "]}";
    QStringList strings;
    QStringList others;
    QList<QUrl> urls;
    (void)JsonReader::parse(json, [&](JsonReader &top) {
        top.object({{"items", [&](JsonReader &items) {
                         (void)items.elements([&](JsonReader &object) {
                             object.object({
                                 {"s", [&](JsonReader &value) { strings.append(value.string()); }},
                                 {"t", [&](JsonReader &value) { others.append(value.string()); }},
                                 {"u", [&](JsonReader &value) { urls.append(value.url()); }},
                             });
                             return 0;
                         });
                     }}});
        return 0;
    });
    ASSERT_EQ(strings, texts);
    EXPECT_EQ(others, texts);
    for (qsizetype index = 0; index < texts.size(); ++index) {
        SCOPED_TRACE(index);
        // An empty text must be null or not exactly as QString::fromUtf8 makes it from the same
        // bytes.
        EXPECT_EQ(strings.at(index).isNull(), QString::fromUtf8(texts.at(index).toUtf8()).isNull());
        // Each URL must equal one parsed in strict mode from the same text.
        EXPECT_EQ(urls.at(index), QUrl(u"http://host/"_s + texts.at(index), QUrl::StrictMode));
    }
    // The first two strings are equal and must share one buffer.
    EXPECT_EQ(strings.at(0).constData(), strings.at(1).constData());

    // An edit of one shared text leaves the others as they were.
    strings[1].append(u'x');
    // Qt's implicit sharing copies on write, so the append detached strings[1] before changing it.
    EXPECT_EQ(strings.at(0), u"a"_s);
    EXPECT_EQ(strings.at(1), u"ax"_s);
}
