#pragma once

#include "ProgressCellModel.h"

#include "records/DownloadStatus.h"

/// A progress view's cells that follow their download's status: their tints, texts and
/// animation. QML sets `status` as DownloadStatus::Value, an int.
class StatusCellModel : public ProgressCellModel
{
    Q_OBJECT
    Q_PROPERTY(int status READ statusValue WRITE setStatusValue NOTIFY statusChanged)
    Q_PROPERTY(bool animated READ animated NOTIFY statusChanged)

public:
    [[nodiscard]] DownloadStatus status() const { return m_status; }
    void setStatus(DownloadStatus status);

    [[nodiscard]] int statusValue() const { return int(DownloadStatus::Value(m_status)); }
    void setStatusValue(int status);
    /// The bars animate while the download is downloading.
    [[nodiscard]] bool animated() const { return m_status == DownloadStatus::downloading; }

signals:
    void statusChanged();

protected:
    explicit StatusCellModel(QObject *parent = nullptr);

private:
    DownloadStatus m_status = DownloadStatus::queued;
};
