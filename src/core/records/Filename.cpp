#include "records/Filename.h"

#include <QList>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <tuple>
#include <utility>

namespace {

constexpr qsizetype safeNameLimit = 200;
const QString fallbackName = QStringLiteral("download");

bool isForbidden(char32_t codePoint)
{
    const QChar::Category category = QChar::category(codePoint);
    return category == QChar::Other_Control || category == QChar::Other_Format || codePoint == U'/'
        || codePoint == U'\\' || codePoint == U':';
}

/// Walking code points rather than UTF-16 units keeps a format character outside the
/// basic plane to one "_", and turns a lone surrogate into U+FFFD.
QString replaceForbidden(const QString &name)
{
    QString result;
    result.reserve(name.size());
    for (const char32_t codePoint : name.toUcs4())
        result.append(isForbidden(codePoint) ? QStringView(u"_") : QStringView(QChar::fromUcs4(codePoint)));
    return result;
}

bool isHexDigit(char character)
{
    return (character >= '0' && character <= '9') || (character >= 'a' && character <= 'f')
        || (character >= 'A' && character <= 'F');
}

/// Every escape must be "%" and two hexadecimal digits.
bool hasValidEscapes(const QByteArray &text)
{
    for (qsizetype i = text.indexOf('%'); i != -1; i = text.indexOf('%', i + 1)) {
        if (i + 2 >= text.size() || !isHexDigit(text.at(i + 1)) || !isHexDigit(text.at(i + 2)))
            return false;
    }
    return true;
}

/// Percent-decodes as UTF-8; none on a malformed escape or bytes that are not UTF-8.
std::optional<QString> percentDecoded(const QString &text)
{
    const QByteArray encoded = text.toUtf8();
    if (!hasValidEscapes(encoded))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString decoded = decoder(QByteArray::fromPercentEncoding(encoded));
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

/// One "name=value" parameter of a header like Content-Disposition: the name as sent, the value
/// trimmed and, when it was a quoted string, without its quotes and escapes.
struct Parameter
{
    QString name;
    QString value;
};

qsizetype skipSpace(QStringView text, qsizetype at)
{
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    return at;
}

/// Reads the quoted string whose opening quote is at `at`: a backslash takes the next character
/// as it is. Returns the text and where the reading stopped; an unclosed string runs to the end.
std::pair<QString, qsizetype> quotedString(QStringView text, qsizetype at)
{
    QString value;
    for (++at; at < text.size() && text.at(at) != u'"'; ++at) {
        if (text.at(at) == u'\\' && at + 1 < text.size())
            ++at;
        value.append(text.at(at));
    }
    return {value, at};
}

/// The parameters of a header value, in order. Pieces are separated by ";" outside quoted
/// strings; a piece without "=", such as the disposition type, is no parameter.
QList<Parameter> parameters(QStringView header)
{
    QList<Parameter> found;
    qsizetype at = 0;
    while (at < header.size()) {
        qsizetype end = at;
        while (end < header.size() && header.at(end) != u';' && header.at(end) != u'=')
            ++end;
        if (end == header.size() || header.at(end) == u';') {
            at = end + 1;
            continue;
        }
        Parameter parameter{header.sliced(at, end - at).trimmed().toString(), {}};
        at = skipSpace(header, end + 1);
        const bool quoted = at < header.size() && header.at(at) == u'"';
        if (quoted)
            std::tie(parameter.value, at) = quotedString(header, at);
        end = at;
        while (end < header.size() && header.at(end) != u';')
            ++end;
        parameter.value = (quoted ? QStringView(parameter.value) : header.sliced(at, end - at)).trimmed().toString();
        found.append(parameter);
        at = end + 1;
    }
    return found;
}

/// The value of the first parameter called `name` (in any letter case), or none.
std::optional<QString> parameter(const QList<Parameter> &parameters, QStringView name)
{
    for (const Parameter &candidate : parameters) {
        if (candidate.name.compare(name, Qt::CaseInsensitive) == 0)
            return candidate.value;
    }
    return std::nullopt;
}

/// Percent-decodes as ISO-8859-1, where every byte is the character of that number; none on a
/// malformed escape.
std::optional<QString> percentDecodedLatin1(const QString &text)
{
    if (!hasValidEscapes(text.toUtf8()))
        return std::nullopt;
    QString decoded;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text.at(at) == u'%') {
            decoded.append(QChar(text.mid(at + 1, 2).toUShort(nullptr, 16)));
            at += 2;
        } else {
            decoded.append(text.at(at));
        }
    }
    return decoded;
}

/// An extended value, charset'language'value-chars: decoded for UTF-8 and ISO-8859-1, where
/// an undecodable value is kept as read; none for another charset or no value.
std::optional<QString> extendedValue(const QString &text)
{
    const qsizetype charsetEnd = text.indexOf(u'\'');
    const qsizetype languageEnd = charsetEnd < 0 ? -1 : text.indexOf(u'\'', charsetEnd + 1);
    if (languageEnd < 0)
        return std::nullopt;
    const QString charset = text.left(charsetEnd).trimmed();
    const QString encoded = text.mid(languageEnd + 1).trimmed();
    std::optional<QString> decoded;
    if (charset.compare(u"UTF-8", Qt::CaseInsensitive) == 0)
        decoded = percentDecoded(encoded).value_or(encoded);
    else if (charset.compare(u"ISO-8859-1", Qt::CaseInsensitive) == 0)
        decoded = percentDecodedLatin1(encoded).value_or(encoded);
    if (!decoded || decoded->isEmpty())
        return std::nullopt;
    return decoded;
}

/// The name's type suffix, such as ".zip" or ".tar.gz"; empty when it has none. A name that is only
/// a suffix has none: it would leave nothing in front of it.
QString extension(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("(\\.tar)?\\.[A-Za-z0-9]{1,10}$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(name);
    return match.hasMatch() && match.capturedStart() > 0 ? match.captured() : QString();
}

/// Cuts a long name to the limit, keeping its type suffix so that the file still opens with
/// the right program.
QString cutKeepingExtension(const QString &name)
{
    const QString suffix = extension(name);
    const QString stem = Filename::truncated(name.chopped(suffix.size()), safeNameLimit - suffix.toUtf8().size());
    return stem.isEmpty() ? Filename::truncated(name, safeNameLimit) : stem + suffix;
}

} // namespace

namespace Filename {

QString truncated(const QString &name, qsizetype maximumUtf8Bytes)
{
    if (name.toUtf8().size() <= maximumUtf8Bytes)
        return name;
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, name);
    qsizetype kept = 0;
    qsizetype keptBytes = 0;
    for (qsizetype next = boundaries.toNextBoundary(); next != -1; next = boundaries.toNextBoundary()) {
        keptBytes += QStringView(name).mid(kept, next - kept).toUtf8().size();
        if (keptBytes > maximumUtf8Bytes)
            break;
        kept = next;
    }
    return name.left(kept);
}

QString safe(const QString &name)
{
    // trimmed() strips Unicode separators plus tab, line feed and their kin; the latter
    // are control characters and already replaced here.
    const QString trimmed = replaceForbidden(name).trimmed();
    if (trimmed.isEmpty() || trimmed == u"." || trimmed == u"..")
        return fallbackName;
    const QString visible = trimmed.startsWith(u'.') ? fallbackName + trimmed : trimmed;
    const QString cut = cutKeepingExtension(visible);
    // Only a first character longer than the limit leaves nothing, and an empty name
    // would denote the folder itself.
    return cut.isEmpty() ? fallbackName : cut;
}

std::optional<QString> fromDisposition(const std::optional<QString> &header)
{
    if (!header)
        return std::nullopt;
    const QList<Parameter> found = parameters(*header);
    // The extended form carries the exact characters; the plain one serves when it is missing
    // or in a charset that cannot be read.
    if (const std::optional<QString> extended = parameter(found, u"filename*"))
        if (const std::optional<QString> name = extendedValue(*extended))
            return safe(*name);
    const std::optional<QString> plain = parameter(found, u"filename");
    if (!plain || plain->isEmpty())
        return std::nullopt;
    return safe(*plain);
}

} // namespace Filename
