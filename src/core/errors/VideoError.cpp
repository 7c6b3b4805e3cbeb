/*
 * Builds the messages a user sees for video failures. Each factory goes through the private
 * constructor, which keeps kind, tool names and text and works out the description once through
 * sentence. fromStderr reduces yt-dlp's error output to a message. A known phrase anywhere in the
 * lowercased output picks a fixed sentence. Otherwise the last line holding "ERROR:", or the whole
 * trimmed output, is cut to 1500 user-perceived characters, and an empty result gets a generic
 * sentence.
 */
#include "errors/VideoError.h"

#include <QList>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Counted in grapheme clusters by leadingCharacters, not in UTF-16 units, so the cut falls only on
// a character boundary.
constexpr qsizetype maximumDetailCharacters = 1500;

struct PhraseRule
{
    QList<QStringView> phrases;
    QString sentence;
};

/// Known causes, tried in order on the lowercased error output.
const QList<PhraseRule> &phraseRules()
{
    // Built once on first use. Order matters: output that mentions both "cookies" and "http error
    // 403" gets the sign-in sentence.
    static const QList<PhraseRule> rules = {
        {{u"sign in", u"login required", u"log in", u"cookies", u"private video"},
         QStringLiteral("This video requires a signed-in session or a site verification. This version downloads "
                        "public videos without browser cookies. Try another public link.")},
        {{u"not available in your country", u"geo restricted", u"geographic restriction",
          u"not available in your region"},
         QStringLiteral("This video is not available from your current connection or region.")},
        {{u"http error 403", u"http error 429"},
         QStringLiteral("The site refused or limited the request. Wait a while, or try another public video link.")},
    };
    return rules;
}

const PhraseRule *matchingRule(const QString &lowercased)
{
    // Plain substring match on lowercase phrases, so "log in" also matches inside "log into".
    const auto mentions = [&lowercased](QStringView phrase) { return lowercased.contains(phrase); };
    for (const PhraseRule &rule : phraseRules()) {
        if (std::any_of(rule.phrases.begin(), rule.phrases.end(), mentions))
            return &rule;
    }
    return nullptr;
}

/// yt-dlp's last "ERROR:" line as written, or else the whole output trimmed.
QString errorDetail(const QString &stderrText)
{
    const QStringList lines = stderrText.split(u'\n', Qt::SkipEmptyParts);
    const auto isError = [](const QString &line) { return line.contains(u"ERROR:"); };
    // Searched from the end: for "ERROR: a" followed by "ERROR: b", the detail is "ERROR: b".
    const auto last = std::find_if(lines.rbegin(), lines.rend(), isError);
    return last != lines.rend() ? *last : stderrText.trimmed();
}

/// The first `count` user-perceived characters of `text`.
QString leadingCharacters(const QString &text, qsizetype count)
{
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    // When the text has fewer than `count` characters, toNextBoundary returns -1 and the whole
    // text is kept; a `count` of 0 gives an empty result.
    for (qsizetype kept = 0; kept < count; ++kept) {
        const qsizetype next = boundaries.toNextBoundary();
        if (next == -1)
            break;
        end = next;
    }
    return text.left(end);
}

} // namespace

VideoError::VideoError(Kind kind, const QStringList &toolNames, const QString &text)
    : DescribedError(sentence(kind, toolNames, text))
    , m_kind(kind)
    , m_toolNames(toolNames)
    , m_text(text)
{
}

VideoError VideoError::missingTools(const QStringList &names)
{
    return VideoError(Kind::missingTools, names, {});
}

VideoError VideoError::message(const QString &text)
{
    return VideoError(Kind::message, {}, text);
}

VideoError VideoError::invalidResponse()
{
    return VideoError(Kind::invalidResponse, {}, {});
}

VideoError VideoError::timeout()
{
    return VideoError(Kind::timeout, {}, {});
}

VideoError VideoError::fromStderr(const QString &stderrText)
{
    // Rules are tried before any line is picked, so a known phrase on any line, not only an ERROR
    // line, replaces yt-dlp's text.
    if (const PhraseRule *rule = matchingRule(stderrText.toLower()))
        return message(rule->sentence);
    const QString detail = errorDetail(stderrText);
    // Empty only when no line holds "ERROR:" and the output is blank or whitespace.
    if (detail.isEmpty())
        return message(QStringLiteral("The video download could not finish. Try again or use another public link."));
    return message(leadingCharacters(detail, maximumDetailCharacters));
}

QString VideoError::sentence(Kind kind, const QStringList &toolNames, const QString &text)
{
    switch (kind) {
    case Kind::missingTools:
        // Names are joined in the order given: ["yt-dlp", "ffmpeg"] yields "Video support needs
        // yt-dlp, ffmpeg. See Video Support in Settings."
        return QStringLiteral("Video support needs %1. See Video Support in Settings.")
            .arg(toolNames.join(QStringLiteral(", ")));
    case Kind::message:
        return text;
    case Kind::invalidResponse:
        return QStringLiteral("The site did not return usable video information. Try another public video link.");
    case Kind::timeout:
        return QStringLiteral("The video site took too long to respond. Try again in a moment.");
    }
    // Every Kind returns above, so only a value outside the enum gets here.
    Q_UNREACHABLE();
}
