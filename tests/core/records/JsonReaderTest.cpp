#include "records/JsonReader.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

/// What parseListed handed over: each object's "n" member and its text, and the path of its reader.
struct Listed
{
    QList<qint64> numbers;
    QList<QByteArray> texts;
    QStringList paths;
    qsizetype count = -1;
    std::optional<JsonReader> top;
};

Listed listed(const QByteArray &json)
{
    Listed result;
    result.top = JsonReader::parseListed(
        json, "items", [&result](qsizetype count) { result.count = count; },
        [&result](const JsonReader &object, QByteArrayView text, qsizetype) {
            result.numbers.append(object.member(u"n").integer());
            result.texts.append(text.toByteArray());
            result.paths.append(object.path());
        });
    return result;
}

struct ListedCase
{
    const char *description;
    QByteArray json;
    QList<qint64> numbers;
    QList<QByteArray> texts;
};

} // namespace

TEST(JsonReaderTest, ParseListedHandsOverTheLastListsObjectsAsTheDocumentSpellsThem)
{
    const QList<ListedCase> cases = {
        {"compact", R"({"version":1,"items":[{"n":1},{"n":2,"m":"x"}]})", {1, 2}, {R"({"n":1})", R"({"n":2,"m":"x"})"}},
        {"the last of a repeated key",
         R"({"items":[{"n":1}],"other":{"items":[{"n":7}]},"items":[{"n":2}]})",
         {2},
         {R"({"n":2})"}},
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
    };
    for (const ListedCase &test : cases) {
        SCOPED_TRACE(test.description);
        const Listed result = listed(test.json);
        ASSERT_TRUE(result.top.has_value());
        EXPECT_EQ(result.numbers, test.numbers);
        EXPECT_EQ(result.texts, test.texts);
        EXPECT_EQ(result.count, test.numbers.size());
        // The top reads the rest of the document, with the list emptied.
        EXPECT_EQ(result.top->member(u"items").elements(&JsonReader::integer), QList<qint64>{});
    }
}

TEST(JsonReaderTest, ParseListedNamesEachObjectByItsPlaceInTheList)
{
    const Listed result = listed(R"({"items":[{"n":1},{"n":2}]})");
    EXPECT_EQ(result.paths, (QStringList{u"items[0]"_s, u"items[1]"_s}));
    try {
        (void)listed(R"({"items":[{"n":1},{"n":"2"}]})");
        ADD_FAILURE() << "read";
    } catch (const DecodingError &error) {
        EXPECT_EQ(error.path(), u"items[1].n"_s);
    }
}

TEST(JsonReaderTest, ParseListedOnThreadsHandsOverEveryObjectOnceAndTheFirstFailure)
{
    // Long enough for runs on four threads; `fault` spells the objects at some places otherwise.
    const auto document = [](const QMap<qsizetype, QByteArray> &fault) {
        QByteArray json = R"({"version":1,"items":[)";
        for (qsizetype index = 0; index < 10'000; ++index) {
            json += index > 0 ? "," : "";
            json += fault.value(index, R"({"n":)" + QByteArray::number(index) + "}");
        }
        return json + "]}";
    };
    const auto read = [](const QByteArray &json, std::vector<qint64> &numbers, std::vector<QByteArray> &texts) {
        return JsonReader::parseListed(
            json, "items",
            [&](qsizetype count) {
                numbers.assign(std::size_t(count), -1);
                texts.resize(std::size_t(count));
            },
            [&](const JsonReader &object, QByteArrayView text, qsizetype index) {
                numbers[std::size_t(index)] = object.member(u"n").integer();
                texts[std::size_t(index)] = text.toByteArray();
            },
            4);
    };
    std::vector<qint64> numbers;
    std::vector<QByteArray> texts;
    ASSERT_TRUE(read(document({}), numbers, texts).has_value());
    for (std::size_t index = 0; index < numbers.size(); ++index) {
        ASSERT_EQ(numbers[index], qint64(index));
        ASSERT_EQ(texts[index], R"({"n":)" + QByteArray::number(qint64(index)) + "}");
    }

    // The fault nearest the start counts, whichever thread meets it first.
    try {
        (void)read(document({{1'000, R"({"n":"x"})"}, {9'000, R"({"n":1,})"}}), numbers, texts);
        ADD_FAILURE() << "read";
    } catch (const DecodingError &error) {
        EXPECT_EQ(error.path(), u"items[1000].n"_s);
    }
    EXPECT_FALSE(read(document({{1'000, R"({"n":1,})"}, {9'000, R"({"n":"x"})"}}), numbers, texts).has_value());
}

TEST(JsonReaderTest, ParseListedFindsEachObjectOfALongListWhoseTextsLookLikeBoundaries)
{
    // Several MiB, so that threads read ahead from places spread over the list; nested lists of objects
    // and strings spell "},{" and escaped quotes around the places they start from.
    const auto object = [](qsizetype index) {
        const QByteArray n = QByteArray::number(index);
        return R"({"n":)" + n + R"(,"parts":[{"i":0},{"i":1,"s":"},{\"n\":1}"}],"name":"a\"},{\"n\":)" + n
            + R"(\\","more":[{},{"x":[{"y":"]"}]}]})";
    };
    const auto document = [&](const QMap<qsizetype, QByteArray> &fault, const QByteArray &separator) {
        QByteArray json = R"({"version":1,"items":[)";
        for (qsizetype index = 0; index < 40'000; ++index) {
            json += index > 0 ? separator : QByteArray();
            json += fault.value(index, object(index));
        }
        return json + R"(],"after":[{"n":1},{"n":2}]})";
    };
    const auto read = [](const QByteArray &json, std::vector<QByteArray> &texts) {
        return JsonReader::parseListed(
            json, "items", [&](qsizetype count) { texts.assign(std::size_t(count), {}); },
            [&](const JsonReader &object, QByteArrayView text, qsizetype index) {
                ASSERT_EQ(object.member(u"n").integer(), index);
                texts[std::size_t(index)] = text.toByteArray();
            },
            4);
    };
    for (const QByteArray &separator : {QByteArray(","), QByteArray(" ,\n ")}) {
        const QByteArray json = document({}, separator);
        ASSERT_GT(json.size(), 4 * 1024 * 1024);
        std::vector<QByteArray> texts;
        ASSERT_TRUE(read(json, texts).has_value());
        ASSERT_EQ(texts.size(), std::size_t(40'000));
        for (std::size_t index = 0; index < texts.size(); ++index)
            ASSERT_EQ(texts[index], object(qsizetype(index))) << index;
    }

    // Two objects run together near the end: the list is not one of objects, whoever read that part.
    std::vector<QByteArray> texts;
    EXPECT_FALSE(read(document({{39'000, object(39'000) + object(39'001)}}, ","), texts).has_value());
}

TEST(JsonReaderTest, ParseListedLeavesDocumentsOfAnotherShapeOrWithFaultsToParse)
{
    for (const char *json : {
             "", "[]",
             R"({"version":1})", // no list
             R"({"items":{"n":1}})", // not a list
             R"({"items":[{"n":1},2]})", // not only objects
             R"({"items":[{"n":1}],"items":3})", // the last one is no list
             R"({"items":[{"n":1},]})", // a fault between the objects
             R"({"items":[{"n":1,}]})", // a fault inside an object
             R"({"items":[{"n":1}],"other":[1,,2]})", // a fault in a member passed over
             R"({"items":[{"n":1}]} trailing)", // text after the top
             R"({"items":[{"n":18446744073709551616}]})", // a number beyond 64 bits
             "{\"items\":[{\"n\":1,\"s\":\"\xff\"}]}", // not UTF-8
         }) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(listed(json).top.has_value());
    }
}

TEST(JsonReaderTest, TextsAndUrlsRepeatedAcrossObjectsAreSharedYetEachReadsItsOwnValue)
{
    // Texts that run after one another, with near misses: a prefix, an empty text, a repeat after another.
    const QStringList texts = {u"a"_s, u"a"_s, u"ab"_s, u"a"_s, u""_s, u""_s, u"b"_s, u"a"_s};
    QByteArray json = R"({"items":[)";
    for (const QString &text : texts) {
        json += json.endsWith('[') ? "" : ",";
        json += R"({"s":")" + text.toUtf8() + R"(","t":")" + text.toUtf8() + R"(","u":"http://host/)" + text.toUtf8()
            + R"("})";
    }
    json += "]}";
    QStringList strings;
    QStringList others;
    QList<QUrl> urls;
    ASSERT_TRUE(JsonReader::parseListed(
                    json, "items", [](qsizetype) {},
                    [&](const JsonReader &object, QByteArrayView, qsizetype) {
                        strings.append(object.member(u"s").string());
                        others.append(object.member(u"t").string());
                        urls.append(object.member(u"u").url());
                    })
                    .has_value());
    ASSERT_EQ(strings, texts);
    EXPECT_EQ(others, texts);
    for (qsizetype index = 0; index < texts.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(strings.at(index).isNull(), QString::fromUtf8(texts.at(index).toUtf8()).isNull());
        EXPECT_EQ(urls.at(index), QUrl(u"http://host/"_s + texts.at(index), QUrl::StrictMode));
    }
    EXPECT_EQ(strings.at(0).constData(), strings.at(1).constData());

    // An edit of one shared text leaves the others as they were.
    strings[1].append(u'x');
    EXPECT_EQ(strings.at(0), u"a"_s);
    EXPECT_EQ(strings.at(1), u"ax"_s);
}
