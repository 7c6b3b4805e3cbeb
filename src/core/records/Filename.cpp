#include "records/Filename.h"

#include <QList>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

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
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString decoded = decoder(QByteArray::fromPercentEncoding(encoded));
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

/// Group 1 of the first match of `pattern` anywhere in `header`, trimmed.
std::optional<QString> parameter(const QString &header, const QRegularExpression &pattern)
{
    const QRegularExpressionMatch match = pattern.match(header);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).trimmed();
}

QRegularExpression dispositionPattern(const QString &pattern)
{
    // Unicode properties make \s match every Unicode white space, not only ASCII.
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::UseUnicodePropertiesOption);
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
    const QString cut = truncated(visible, safeNameLimit);
    // Only a first character longer than the limit leaves nothing, and an empty name
    // would denote the folder itself.
    return cut.isEmpty() ? fallbackName : cut;
}

std::optional<QString> fromDisposition(const std::optional<QString> &header)
{
    if (!header)
        return std::nullopt;
    static const QRegularExpression extended = dispositionPattern(QStringLiteral(R"re(filename\*\s*=\s*UTF-8''([^;]+))re"));
    static const QRegularExpression quoted = dispositionPattern(QStringLiteral(R"re(filename\s*=\s*"([^"]+)")re"));
    static const QRegularExpression bare = dispositionPattern(QStringLiteral(R"re(filename\s*=\s*([^;]+))re"));

    if (const std::optional<QString> encoded = parameter(*header, extended))
        return safe(percentDecoded(*encoded).value_or(*encoded));
    if (const std::optional<QString> name = parameter(*header, quoted))
        return safe(*name);
    if (const std::optional<QString> name = parameter(*header, bare))
        return safe(*name);
    return std::nullopt;
}

} // namespace Filename
