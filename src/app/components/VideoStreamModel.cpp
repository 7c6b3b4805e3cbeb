/*
 * Turns a video download's progress into one row per stream. A change of progress or status calls
 * rebuild, which runs column for each stream and passes the rows to setRows keyed by the stream
 * id. A stream therefore keeps its bar while its progress moves. column decides the percent text,
 * bar fraction, tint, spoken value and help text.
 */
#include "VideoStreamModel.h"

#include "Display.h"
#include "ProgressColors.h"
#include "ProgressText.h"

namespace {

QString percentOf(double fraction, bool estimated)
{
    // An estimated fraction gets a leading ≈; for example, an estimated 0.426 reads ≈42%.
    return (estimated ? QStringLiteral("≈") : QString())
        + QStringLiteral("%1%").arg(ProgressText::wholePercent(fraction));
}

QString percentText(const VideoStreamProgress &stream, DownloadStatus status)
{
    // A completed download reads 100% even when the stream's size was never known.
    if (status == DownloadStatus::completed)
        return QStringLiteral("100%");
    if (const std::optional<double> fraction = stream.fraction())
        return percentOf(*fraction, stream.estimated);
    // With no fraction, the received byte count stands in for the percentage.
    return Display::byteCount(stream.downloadedBytes);
}

QString fragmentText(const VideoStreamProgress &stream)
{
    // Both the index and the count are needed; if either is missing, the text is empty and is left
    // out of the spoken value.
    if (!stream.fragmentIndex || !stream.fragmentCount)
        return {};
    return QStringLiteral("Fragment %1 of %2").arg(*stream.fragmentIndex).arg(*stream.fragmentCount);
}

QString helpText(const VideoStreamProgress &stream)
{
    QString text = stream.title + QStringLiteral(": ") + Display::byteCount(stream.downloadedBytes);
    if (stream.totalBytes)
        return text + QStringLiteral(" of ") + Display::byteCount(*stream.totalBytes);
    return text + QStringLiteral(" received");
}

} // namespace

VideoStreamModel::VideoStreamModel(QObject *parent)
    : StatusCellModel(parent)
{
}

VideoStreamModel::Column VideoStreamModel::column(const VideoStreamProgress &stream, DownloadStatus status)
{
    Column column;
    column.title = stream.title;
    // Only a stream titled exactly Audio gets the waveform symbol; every other title gets film.
    column.symbol = stream.title == QStringLiteral("Audio") ? QStringLiteral("waveform") : QStringLiteral("film");
    column.percentText = percentText(stream, status);
    column.fraction = stream.fraction();
    // A completed stream with a known size shows a full bar; a stream with no fraction still shows
    // no bar.
    if (column.fraction && status == DownloadStatus::completed)
        column.fraction = 1.0;
    column.tint = ProgressColors::forStatus(status);
    column.fragmentText = fragmentText(stream);
    QStringList spoken{column.percentText};
    if (!column.fraction)
        spoken.append(ProgressText::sizeUnknownNote());
    if (!column.fragmentText.isEmpty())
        spoken.append(column.fragmentText);
    // For example, "42%, Fragment 3 of 10", or the byte count followed by the size-unknown note
    // when no size is known.
    column.accessibleValue = spoken.join(QStringLiteral(", "));
    column.helpText = helpText(stream);
    return column;
}

void VideoStreamModel::setProgress(const VideoProgress &progress)
{
    // Equal progress skips both the rebuild and the signal.
    if (progress == m_progress)
        return;
    m_progress = progress;
    rebuild();
    emit progressChanged();
}

void VideoStreamModel::setProgressValue(const QVariant &progress)
{
    // A variant that does not hold a VideoProgress converts to a default-constructed one.
    setProgress(progress.value<VideoProgress>());
}

QHash<int, QByteArray> VideoStreamModel::roleNames() const
{
    return {
        {TitleRole, "title"},
        {SymbolRole, "symbol"},
        {PercentTextRole, "percentText"},
        {ShowsBarRole, "showsBar"},
        {FractionRole, "fraction"},
        {TintRole, "tint"},
        {FragmentTextRole, "fragmentText"},
        {AccessibleValueRole, "accessibleValue"},
        {HelpTextRole, "helpText"},
    };
}

void VideoStreamModel::rebuild()
{
    QList<Row> rows;
    for (const VideoStreamProgress &stream : std::as_const(m_progress.streams)) {
        const Column shown = column(stream, status());
        rows.append({stream.id,
                     {
                         {TitleRole, shown.title},
                         {SymbolRole, shown.symbol},
                         {PercentTextRole, shown.percentText},
                         {ShowsBarRole, shown.fraction.has_value()},
                         {FractionRole, shown.fraction.value_or(0)},
                         {TintRole, shown.tint},
                         {FragmentTextRole, shown.fragmentText},
                         {AccessibleValueRole, shown.accessibleValue},
                         {HelpTextRole, shown.helpText},
                     }});
    }
    setRows(rows);
}
