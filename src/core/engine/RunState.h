#pragma once

#include "engine/SpeedWindow.h"

#include <QMap>
#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>

class TransferTask;

/// What the engine keeps about one item's transfers besides the item itself: its task, the
/// tokens that tell current steps and reports from late ones, and what its segments hold.
/// Main thread only, like the rest of the engine's state.
struct RunState
{
    /// The running task; none between runs.
    std::shared_ptr<TransferTask> task;
    /// The token of the run that owns the item; null when none does.
    QUuid token;
    /// The token of the attempt whose progress reports count; null when none is under way.
    QUuid attempt;
    /// Bytes held per segment index, as the part files and the reports tell.
    QMap<qint64, qint64> segmentBytes;
    /// The byte counts of the last seconds, for the item's speed.
    SpeedWindow speed;
    /// The item left the list while its task ran: its parts go once the task has ended.
    bool removed = false;

    /// Forgets the run that owned the item: its later steps and reports change nothing.
    void disown()
    {
        token = QUuid();
        attempt = QUuid();
    }
    /// Whether the record still holds anything worth keeping.
    [[nodiscard]] bool isEmpty() const
    {
        return !task && token.isNull() && attempt.isNull() && segmentBytes.isEmpty() && speed.isEmpty() && !removed;
    }
};
