/*
 * Checks Filename::safe and Filename::fromDisposition by table: each case pairs an input with the
 * exact result expected, and a loop compares them under SCOPED_TRACE so a failure names its case.
 * The safe tests cover several rules: separators, control characters and format characters become
 * '_'; names that are empty, only dots or start with a dot get "download" as the name or as a
 * prefix; names over 200 UTF-8 bytes are cut only between user-perceived characters, keeping a
 * short extension. A property test feeds hostile inputs and checks the invariants each result must
 * meet rather than exact text. The disposition tests parse Content-Disposition values in quoted,
 * bare and extended filename* forms, and show that what they return has been through the same
 * cleaning.
 */
#include "records/Filename.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <optional>
#include <string>

namespace {

// Builds a run of count ASCII 'a's, one UTF-8 byte each, so in the length cases a count in
// characters is also a count in bytes.
QString letters(qsizetype count)
{
    return QStringLiteral("a").repeated(count);
}

// Turns an optional QString into an optional std::string so EXPECT_EQ can compare the two and
// print both on failure; an absent name stays absent rather than becoming an empty string.
std::optional<std::string> readable(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return text->toStdString();
}

// One table row: description is shown by SCOPED_TRACE, input goes to Filename::safe, and expected
// is the exact result.
struct NameCase
{
    const char *description;
    QString input;
    QString expected;
};

// The limit is 200 UTF-8 bytes, and a short extension survives a cut whole. 250 'a's plus ".zip"
// keep 196 'a's, since 196 + 4 = 200, and ".tar.GZ" counts as one 7-byte suffix, leaving 193. A
// 20-letter suffix, or one holding a space, is no extension, so the name is simply cut at 200. A
// first character whose 300 combining marks alone pass the limit leaves nothing, so the result is
// "download".
TEST(FilenameSafeTest, MakesNamesSafe)
{
    // A QString holding a single NUL character, joined by hand into the NUL case below.
    const QString nul(QChar(u'\0'));
    // Whitespace at either end, even non-breaking, ideographic, line and paragraph separators, is
    // trimmed, but a tab or line feed becomes '_' instead. NUL, CR, NEL, the byte order mark, a
    // soft hyphen, a bidi override, a zero-width joiner and a format character outside the basic
    // plane also become '_'. A combining mark, neither control nor format, is kept. ".profile"
    // becomes "download.profile", while ".", ".." and dots between spaces become "download".
    const QList<NameCase> cases = {
        {"separators", QStringLiteral("a/b:c\\d"), QStringLiteral("a_b_c_d")},
        {"surrounding spaces", QStringLiteral("  x  "), QStringLiteral("x")},
        {"leading tab", QStringLiteral("\tx"), QStringLiteral("_x")},
        {"empty", QString(), QStringLiteral("download")},
        {"dot", QStringLiteral("."), QStringLiteral("download")},
        {"dot dot", QStringLiteral(".."), QStringLiteral("download")},
        {"dot between spaces", QStringLiteral(" . "), QStringLiteral("download")},
        {"dot dot between Unicode spaces", QStringLiteral("\u00A0..\u3000"), QStringLiteral("download")},
        {"three dots", QStringLiteral("..."), QStringLiteral("download...")},
        {"hidden", QStringLiteral(".profile"), QStringLiteral("download.profile")},
        {"climbing", QStringLiteral("../../etc"), QStringLiteral("download.._.._etc")},
        {"climbing with backslashes", QStringLiteral("\\..\\"), QStringLiteral("_.._")},
        {"line and paragraph separators", QStringLiteral("\u2028report\u2029"), QStringLiteral("report")},
        {"NUL", QStringLiteral("a") + nul + QStringLiteral("b"), QStringLiteral("a_b")},
        {"CR LF", QStringLiteral("a\r\nb"), QStringLiteral("a__b")},
        {"leading line feed", QStringLiteral("\nname"), QStringLiteral("_name")},
        {"next line", QStringLiteral("\u0085x"), QStringLiteral("_x")},
        {"right-to-left override", QStringLiteral("evil\u202Etxt.exe"), QStringLiteral("evil_txt.exe")},
        {"byte order mark", QStringLiteral("\uFEFFname"), QStringLiteral("_name")},
        {"soft hyphen", QStringLiteral("soft\u00ADhyphen"), QStringLiteral("soft_hyphen")},
        {"format character outside the basic plane", QString::fromUcs4(U"a\U000E0041b"), QStringLiteral("a_b")},
        {"zero-width joiner", QStringLiteral("👩\u200D💻"), QStringLiteral("👩_💻")},
        {"combining mark", QStringLiteral("cafe\u0301"), QStringLiteral("cafe\u0301")},
        {"long name keeps its extension", letters(250) + QStringLiteral(".zip"), letters(196) + QStringLiteral(".zip")},
        {"long name keeps a compressed archive's two suffixes", letters(250) + QStringLiteral(".tar.GZ"),
         letters(193) + QStringLiteral(".tar.GZ")},
        {"a long suffix is no extension", letters(190) + QStringLiteral(".") + letters(20),
         (letters(190) + QStringLiteral(".") + letters(20)).left(200)},
        {"a suffix after a space is cut like the rest", letters(250) + QStringLiteral(".a b"), letters(200)},
        {"one huge character before the extension",
         QStringLiteral("x") + QStringLiteral("\u0301").repeated(300) + QStringLiteral(".zip"),
         QStringLiteral("download")},
        {"first character beyond the limit", QStringLiteral("x") + QStringLiteral("\u0301").repeated(300),
         QStringLiteral("download")},
    };
    for (const NameCase &nameCase : cases) {
        // Labels any failure with the case's description, since many inputs hold invisible
        // characters.
        SCOPED_TRACE(nameCase.description);
        // Compared as std::string so a mismatch prints as UTF-8 text.
        EXPECT_EQ(Filename::safe(nameCase.input).toStdString(), nameCase.expected.toStdString());
    }
}

// A multi-byte character is placed across or at the 200-byte limit, and it is kept only if its
// last byte fits. The skin-toned thumb is 8 bytes: 196 'a's plus it reach 204, so it goes, while
// 192 plus it make exactly 200, so it stays. In the joined case the joiner has already become '_',
// so the woman (4 bytes) and '_' end at 195 + 4 + 1 = 200 and the laptop is dropped as a character
// of its own.
TEST(FilenameSafeTest, CutsLongNamesBetweenUserPerceivedCharacters)
{
    const QString thumbWithSkinTone = QStringLiteral("👍🏽"); // 8 bytes, one character
    const QString flag = QStringLiteral("🇫🇷"); // 8 bytes, one character
    const QString decomposedE = QStringLiteral("e\u0301"); // 3 bytes, one character
    const QString hangulJamo = QStringLiteral("\u1100\u1161\u11A8"); // 9 bytes, one character
    // More traces: 199 'a's plus the 3-byte decomposed e make 202, cut, while 197 plus it make
    // 200, kept. The flag reaches 204 and the jamo syllable 203, both dropped. Sixty thumbs shrink
    // to 25, since 25 × 8 = 200. A space left at the end by the cut stays, because trimming is not
    // repeated after cutting.
    const QList<NameCase> cases = {
        {"emoji with modifier crossing the limit", letters(196) + thumbWithSkinTone + QStringLiteral("b"),
         letters(196)},
        {"emoji with modifier ending at the limit", letters(192) + thumbWithSkinTone + QStringLiteral("xyz"),
         letters(192) + thumbWithSkinTone},
        {"joined emoji after its joiner became _", letters(195) + QStringLiteral("👩\u200D💻"),
         letters(195) + QStringLiteral("👩_")},
        {"flag", letters(196) + flag, letters(196)},
        {"combining mark crossing the limit", letters(199) + decomposedE, letters(199)},
        {"combining mark ending at the limit", letters(197) + decomposedE + QStringLiteral("z"),
         letters(197) + decomposedE},
        {"conjoining jamo", letters(194) + hangulJamo, letters(194)},
        {"only emoji", thumbWithSkinTone.repeated(60), thumbWithSkinTone.repeated(25)},
        {"cut is not trimmed again", letters(199) + QStringLiteral(" b"), letters(199) + QStringLiteral(" ")},
    };
    for (const NameCase &nameCase : cases) {
        SCOPED_TRACE(nameCase.description);
        EXPECT_EQ(Filename::safe(nameCase.input).toStdString(), nameCase.expected.toStdString());
    }
}

// Reports whether any code point is a control or format character by Qt's category, or one of the
// three separators the tables turn into '_'. It walks toUcs4 so a character outside the basic
// plane is tested as one code point rather than as two surrogates.
bool hasForbiddenCharacter(const QString &name)
{
    for (const char32_t codePoint : name.toUcs4()) {
        const QChar::Category category = QChar::category(codePoint);
        if (category == QChar::Other_Control || category == QChar::Other_Format || codePoint == U'/'
            || codePoint == U'\\' || codePoint == U':')
            return true;
    }
    return false;
}

// Checks only properties, since exact results for these inputs are not pinned down: not empty,
// valid UTF-16, no forbidden character, no leading dot, at most 200 UTF-8 bytes.
TEST(FilenameSafeTest, HostileNamesComeOutSafe)
{
    QString allControls;
    // Every C0 control from U+0000 to U+001F, none of which may survive.
    for (char16_t code = 0; code < 0x20; ++code)
        allControls.append(QChar(code));
    // A lone high surrogate after ".x" makes the input invalid UTF-16, so the isValidUtf16 check
    // below requires the result not to carry it through.
    QString loneSurrogate = QStringLiteral(".x");
    loneSurrogate.append(QChar(0xD800));
    // Runs of 300 overrides or 300 dots would leave nothing or only dots once cleaned. The 40-fold
    // family, rainbow flag and conjunct sequences are clusters of several code points, so the
    // length cut lands among them; the flag run also starts with a dot.
    const QList<QString> inputs = {
        allControls,
        QStringLiteral(" \u2028.\u3000"),
        QStringLiteral("./.."),
        QStringLiteral("..\\..\\windows:system32"),
        loneSurrogate,
        QStringLiteral("\u202E").repeated(300),
        QStringLiteral(".").repeated(300),
        QStringLiteral("👨\u200D👩\u200D👧").repeated(40),
        QStringLiteral(".") + QStringLiteral("🏳️\u200D🌈").repeated(40),
        QStringLiteral("\u0915\u094D\u0937").repeated(40),
    };
    for (const QString &input : inputs) {
        const QString name = Filename::safe(input);
        // Traces the output rather than the input, so a failure shows what safe returned.
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(name.isEmpty());
        EXPECT_TRUE(name.isValidUtf16());
        EXPECT_FALSE(hasForbiddenCharacter(name));
        EXPECT_FALSE(name.startsWith(u'.'));
        // Measured in UTF-8 bytes, the form the 200 limit counts.
        EXPECT_LE(name.toUtf8().size(), 200);
    }
}

// One header case: an absent header models a response without Content-Disposition, and an absent
// expected value means no name should be found.
struct DispositionCase
{
    const char *description;
    std::optional<QString> header;
    std::optional<QString> expected;
};

// filename* values are percent-decoded as UTF-8 or ISO-8859-1, with or without a language tag,
// escapes in either case, and win over filename. A bad or cut-short escape, bytes that are not
// UTF-8 or an overlong form leave the raw text as the name. An unknown or missing charset gives no
// extended name, falling back to filename if present; empty or blank names count as none.
TEST(FilenameFromDispositionTest, ReadsSuggestedNames)
{
    // Parameter names match whole and in any letter case; a name inside another parameter's quoted
    // value is not found, and the first of two filename parameters wins. Backslash escapes in
    // quoted strings are undone, an unclosed quote runs to the end, and each result is cleaned as
    // safe does, so "..%2F..%2Fetc" yields "download.._.._etc".
    const QList<DispositionCase> cases = {
        {"no header", std::nullopt, std::nullopt},
        {"quoted name with a semicolon", QStringLiteral("attachment; filename=\"a;b.txt\""), QStringLiteral("a;b.txt")},
        {"bare name", QStringLiteral("attachment; filename=report.pdf; size=3"), QStringLiteral("report.pdf")},
        {"extended name", QStringLiteral("attachment; filename*=UTF-8''%E2%82%AC%20rates.txt"),
         QStringLiteral("€ rates.txt")},
        {"extended name with lower-case escapes", QStringLiteral("attachment; filename*=UTF-8''%e2%82%ac.txt"),
         QStringLiteral("€.txt")},
        {"invalid escape", QStringLiteral("attachment; filename*=utf-8''%ZZ.txt"), QStringLiteral("%ZZ.txt")},
        {"escape cut short", QStringLiteral("attachment; filename*=UTF-8''abc%4"), QStringLiteral("abc%4")},
        {"bytes that are not UTF-8", QStringLiteral("attachment; filename*=UTF-8''%FF.txt"), QStringLiteral("%FF.txt")},
        {"UTF-8 sequence cut short", QStringLiteral("attachment; filename*=UTF-8''%E2%82.txt"),
         QStringLiteral("%E2%82.txt")},
        {"overlong UTF-8", QStringLiteral("attachment; filename*=UTF-8''%C0%AF.txt"), QStringLiteral("%C0%AF.txt")},
        {"decoded slashes and dots", QStringLiteral("attachment; filename*=UTF-8''..%2F..%2Fetc%2Fpasswd"),
         QStringLiteral("download.._.._etc_passwd")},
        {"decoded NUL", QStringLiteral("attachment; filename*=UTF-8''%00evil"), QStringLiteral("_evil")},
        {"ISO-8859-1", QStringLiteral("attachment; filename*=ISO-8859-1''caf%E9.txt"), QStringLiteral("café.txt")},
        {"ISO-8859-1 in lower case with a language", QStringLiteral("attachment; filename*=iso-8859-1'de'caf%E9.txt"),
         QStringLiteral("café.txt")},
        {"UTF-8 with a language", QStringLiteral("attachment; filename*=UTF-8'en'%E2%82%AC.txt"),
         QStringLiteral("€.txt")},
        {"unknown charset falls back to the plain name",
         QStringLiteral("attachment; filename=\"plain.txt\"; filename*=Shift_JIS''%82%A0.txt"),
         QStringLiteral("plain.txt")},
        {"unknown charset alone", QStringLiteral("attachment; filename*=Shift_JIS''%82%A0.txt"), std::nullopt},
        {"extended value without a charset", QStringLiteral("attachment; filename*=%E2%82%AC.txt"), std::nullopt},
        {"empty extended value falls back", QStringLiteral("attachment; filename*=UTF-8''; filename=plain.txt"),
         QStringLiteral("plain.txt")},
        {"empty quoted name", QStringLiteral("attachment; filename=\"\""), std::nullopt},
        {"blank quoted name", QStringLiteral("attachment; filename=\"  \""), std::nullopt},
        {"empty bare name", QStringLiteral("attachment; filename=; size=3"), std::nullopt},
        {"empty quoted name beside an extended one",
         QStringLiteral("attachment; filename=\"\"; filename*=UTF-8''x.txt"), QStringLiteral("x.txt")},
        {"escaped quotes", QStringLiteral("attachment; filename=\"say \\\"hi\\\".txt\""),
         QStringLiteral("say \"hi\".txt")},
        {"escaped quote before a semicolon", QStringLiteral("attachment; filename=\"a\\\";b.txt\"; size=3"),
         QStringLiteral("a\";b.txt")},
        {"escaped backslash", QStringLiteral("attachment; filename=\"a\\\\b.txt\""), QStringLiteral("a_b.txt")},
        {"unclosed quote", QStringLiteral("attachment; filename=\"open.txt"), QStringLiteral("open.txt")},
        {"longer parameter name", QStringLiteral("attachment; xfilename=evil.txt"), std::nullopt},
        {"longer parameter name before the real one",
         QStringLiteral("attachment; xfilename=evil.txt; filename=good.txt"), QStringLiteral("good.txt")},
        {"name in another parameter's quoted value", QStringLiteral("attachment; note=\"filename=evil.txt\""),
         std::nullopt},
        {"first of two names", QStringLiteral("attachment; filename=one.txt; filename=two.txt"),
         QStringLiteral("one.txt")},
        {"no name", QStringLiteral("inline"), std::nullopt},
        {"hidden name", QStringLiteral("attachment; filename=\".hidden\""), QStringLiteral("download.hidden")},
        {"extended form wins", QStringLiteral("attachment; filename=\"plain.txt\"; filename*=UTF-8''%C3%A9t%C3%A9.txt"),
         QStringLiteral("été.txt")},
        {"any letter case and spaced", QStringLiteral("ATTACHMENT; FILENAME = \"Report.PDF\" "),
         QStringLiteral("Report.PDF")},
        {"Unicode space before the quotes", QStringLiteral("attachment; filename=\u3000\"report.pdf\""),
         QStringLiteral("report.pdf")},
        {"padded quoted name", QStringLiteral("attachment; filename=\"  spaced.txt  \""), QStringLiteral("spaced.txt")},
        {"path in a quoted name", QStringLiteral("attachment; filename=\"dir/evil.sh\""),
         QStringLiteral("dir_evil.sh")},
        {"override in a quoted name", QStringLiteral("attachment; filename=\"a\u202Etxt.exe\""),
         QStringLiteral("a_txt.exe")},
    };
    for (const DispositionCase &dispositionCase : cases) {
        SCOPED_TRACE(dispositionCase.description);
        // Both sides go through readable, so an absent result is told apart from an empty name.
        EXPECT_EQ(readable(Filename::fromDisposition(dispositionCase.header)), readable(dispositionCase.expected));
    }
}

} // namespace
