#pragma once

#include "records/DownloadItem.h"

#include <QMap>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

class DownloadRepository;
class VideoService;

/// What a transfer run may ask of the engine and tell it: all a run reaches of the library.
///
/// Runs call it on the main thread only, in the steps their EngineLink carries there. A run
/// names itself by its item and its run token; the engine gives the token when it starts the
/// run and takes it back when the run loses the item (paused, removed, restarted), so a late
/// step of an old run finds nothing to change.
class TransferHost
{
public:
    /// The item as it stands while run `token` still owns it; null once it does not.
    [[nodiscard]] virtual const DownloadItem *runItem(const QUuid &id, const QUuid &token) const = 0;
    /// How many connections a fresh download may open.
    [[nodiscard]] virtual qint64 connectionsPerDownload() const = 0;
    /// The data folder, where runs keep their part files.
    [[nodiscard]] virtual const DownloadRepository &repository() const = 0;
    [[nodiscard]] virtual const VideoService &videoService() const = 0;

    /// Applies `edit` to the item, if it is in the list, and tells the views at once.
    virtual void changeItem(const QUuid &id, const std::function<void(DownloadItem &)> &edit) = 0;
    /// changeItem for byte counts alone: the views hear of it with the next progress notice.
    virtual void changeProgress(const QUuid &id, const std::function<void(DownloadItem &)> &edit) = 0;
    /// The item's speed in bytes per second; none: it has no speed.
    virtual void setSpeed(const QUuid &id, std::optional<double> speed) = 0;
    /// Moves the item's part folder aside to be deleted in the background. Throws FileError.
    virtual void discardParts(const QUuid &id) = 0;

    /// Starts an attempt whose segments hold `segmentBytes` (by segment index) and returns its
    /// attempt token: its reports count until it ends or another begins.
    virtual QUuid beginAttempt(const QUuid &id, const QMap<qint64, qint64> &segmentBytes) = 0;
    /// Whether reports of `attempt` by run `token` still count.
    [[nodiscard]] virtual bool isCurrentAttempt(const QUuid &id, const QUuid &token, const QUuid &attempt) const = 0;
    /// A segment of the current attempt holds `bytes` now.
    virtual void segmentProgress(const QUuid &id, qint64 segment, qint64 bytes) = 0;
    /// Reports of the item's attempt still on their way are dropped from here on.
    virtual void endAttempt(const QUuid &id) = 0;
    /// Counts again what the item's part files hold.
    virtual void recountParts(const QUuid &id) = 0;

    /// Saves the library now.
    virtual void save() = 0;
    /// Progress is unsaved: the next autosave writes it.
    virtual void saveSoon() = 0;
    /// A run saved the item's file: it is recorded whatever became of the run meanwhile.
    virtual void recordSavedFile(const QUuid &id, const QUrl &saved) = 0;
    /// The item's task has ended; its transfer slot is free.
    virtual void runEnded(const QUuid &id) = 0;

protected:
    ~TransferHost() = default;
};
