/*
 * Holds a download status and rebuilds its rows whenever the status changes, before it tells QML.
 */
#include "StatusCellModel.h"

#include "ProgressText.h"

StatusCellModel::StatusCellModel(QObject *parent)
    : ProgressCellModel(parent)
{
}

void StatusCellModel::setStatus(DownloadStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    rebuild();
    emit statusChanged();
}

void StatusCellModel::setStatusValue(int status)
{
    // A value outside the enumeration is ignored, and the current status is kept.
    if (const std::optional<DownloadStatus> known = ProgressText::statusFromValue(status))
        setStatus(*known);
}
