#pragma once

#include "records/VideoProgress.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

class QJsonObject;

/// Reads the DM_ lines that yt-dlp prints for one video download into a VideoProgress,
/// reporting every change, and remembers the final file path. Fed by one reader thread,
/// one line after the other, so it needs no lock.
class VideoEventDecoder
{
public:
    using ProgressCallback = std::function<void(const VideoProgress &)>;

    /// "--print" template: the formats planned before the download.
    static const QString planTemplate;
    /// "--progress-template" template: the progress of the format being downloaded.
    static const QString downloadProgressTemplate;
    /// "--progress-template" template: printed while the media is post-processed.
    static const QString postProcessingProgressTemplate;
    /// "--print" template: printed once post-processing has run.
    static const QString postProcessingMarkerTemplate;
    /// "--print" template: the final file path, printed last.
    static const QString resultTemplate;

    /// `onProgress` is called synchronously inside receive() after every reported change.
    explicit VideoEventDecoder(ProgressCallback onProgress);
    VideoEventDecoder(const VideoEventDecoder &) = delete;
    VideoEventDecoder &operator=(const VideoEventDecoder &) = delete;

    /// One line of yt-dlp's standard output, without its line feed; unmarked lines are ignored.
    void receive(const QString &line);

    /// The progress so far.
    [[nodiscard]] const VideoProgress &state() const noexcept { return m_state; }
    /// The path from the last result line; none before it, or when that line held no text.
    [[nodiscard]] const std::optional<QString> &resultPath() const noexcept { return m_resultPath; }

private:
    void readResult(QStringView json);
    void startProcessing();
    void readPlan(QStringView json);
    void readProgress(QStringView json);
    /// The stream of `format`, appended when it is new.
    VideoStreamProgress &streamOf(const QJsonObject &format);
    void report();

    VideoProgress m_state;
    std::optional<QString> m_resultPath;
    ProgressCallback m_onProgress;
};
