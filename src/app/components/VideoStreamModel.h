#pragma once

#include "StatusCellModel.h"

#include "records/VideoProgress.h"

#include <QColor>
#include <QQmlEngine>

#include <optional>

/// The columns of the video progress view: one per stream of `progress` (a VideoProgress in a
/// QVariant), in list order, identified by the stream's id; `status` is DownloadStatus::Value
/// as an int.
class VideoStreamModel : public StatusCellModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant progress READ progressValue WRITE setProgressValue NOTIFY progressChanged)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        SymbolRole,
        PercentTextRole,
        /// False while the size is unknown and the stream is not finished: the note stands
        /// in for the bar.
        ShowsBarRole,
        FractionRole,
        TintRole,
        /// Empty unless both the fragment index and count are known.
        FragmentTextRole,
        AccessibleValueRole,
        HelpTextRole,
    };

    /// What one column shows.
    struct Column
    {
        QString title;
        QString symbol;
        QString percentText;
        std::optional<double> fraction;
        QColor tint;
        QString fragmentText;
        QString accessibleValue;
        QString helpText;
    };

    explicit VideoStreamModel(QObject *parent = nullptr);

    [[nodiscard]] static Column column(const VideoStreamProgress &stream, DownloadStatus status);

    [[nodiscard]] VideoProgress progress() const { return m_progress; }
    void setProgress(const VideoProgress &progress);

    [[nodiscard]] QVariant progressValue() const { return QVariant::fromValue(m_progress); }
    void setProgressValue(const QVariant &progress);

    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

signals:
    void progressChanged();

protected:
    void rebuild() override;

private:
    VideoProgress m_progress;
};
