/*
 * Turns "orvella" into Inter Bold glyph outlines and writes them as a one-page vector PDF in one
 * pair of colours. make() lays the word out on a single line and sends the accent letter's glyph
 * to one path and every other glyph to a second. It checks that glyphs and letters match one to
 * one, then scales both paths together to fill the page's height. writePdf() fills the two paths
 * at 72 dots per inch, so path coordinates are page points.
 */
#include "WordmarkArtwork.h"

#include <QFont>
#include <QFontInfo>
#include <QGlyphRun>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextLayout>
#include <QTransform>

#include <stdexcept>

namespace {

const QString letters = QStringLiteral("orvella");
// Counted across every glyph run, so the accent lands on the third glyph only when glyphs and
// letters match one to one.
constexpr qsizetype accentLetter = 2; // the "v"

QFont interBold()
{
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(100);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -2.5);
    // QFontInfo reports the face that was actually matched. Any other family means a substitute,
    // which throws instead.
    if (QFontInfo(font).family() != QStringLiteral("Inter")) {
        throw std::runtime_error("the Inter font is not installed");
    }
    return font;
}

} // namespace

const WordmarkArtwork::Colours WordmarkArtwork::light{QColor(20, 38, 35), QColor(18, 140, 123)};
const WordmarkArtwork::Colours WordmarkArtwork::dark{QColor(241, 246, 245), QColor(58, 204, 181)};

WordmarkArtwork::WordmarkArtwork(QPainterPath ink, QPainterPath accent)
    : m_ink(std::move(ink))
    , m_accent(std::move(accent))
{
}

WordmarkArtwork WordmarkArtwork::make()
{
    QTextLayout layout(letters, interBold());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();

    QPainterPath ink;
    QPainterPath accent;
    qsizetype index = 0;
    for (const QGlyphRun &run : line.glyphRuns()) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i, ++index) {
            QPainterPath &target = index == accentLetter ? accent : ink;
            target.addPath(font.pathForGlyph(glyphs[i]).translated(positions[i]));
        }
    }
    // A ligature or a split glyph changes the count away from the seven letters and would put the
    // accent on the wrong glyph.
    if (index != letters.size()) {
        throw std::runtime_error("the wordmark's letters did not map one to one onto glyphs");
    }

    // Fill the page's height, the letters starting at its left edge.
    const QRectF bounds = ink.boundingRect().united(accent.boundingRect());
    // For example, bounds of 300 by 75 give min(103 / 300, 18 / 75) = 0.24. The height fills the
    // page and the word is 72 points wide.
    const qreal scale = std::min(pageSize.width() / bounds.width(), pageSize.height() / bounds.height());
    // Qt applies these left to right: move the outlines to the origin, scale them, then centre
    // them vertically. The last shift is zero when the height sets the scale.
    const QTransform fit = QTransform::fromTranslate(-bounds.left(), -bounds.top())
        * QTransform::fromScale(scale, scale)
        * QTransform::fromTranslate(0, (pageSize.height() - bounds.height() * scale) / 2);
    return {fit.map(ink), fit.map(accent)};
}

bool WordmarkArtwork::writePdf(const QString &file, const Colours &colours) const
{
    QPdfWriter writer(file);
    writer.setCreator(QStringLiteral("Orvella"));
    writer.setTitle(QStringLiteral("Orvella"));
    // ExactMatch keeps the page at 103 by 18 instead of snapping it to a standard paper size.
    writer.setPageSize(QPageSize(pageSize, QPageSize::Point, {}, QPageSize::ExactMatch));
    writer.setPageMargins({});
    // One device unit per point, so the outlines keep their page coordinates.
    writer.setResolution(72);
    QPainter painter;
    if (!painter.begin(&writer)) {
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(m_ink, colours.ink);
    painter.fillPath(m_accent, colours.accent);
    // The result of end() tells the caller whether the PDF was finished.
    return painter.end();
}
