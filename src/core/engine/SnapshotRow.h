#pragma once

#include "records/DownloadItem.h"

#include <QtGlobal>

#include <memory>

/// One item as the engine hands it to the snapshot writer: its shared, unchanging value, or, for an
/// item that is still as it was loaded at start, only its place in the loaded snapshot, whose text
/// the writer keeps.
struct SnapshotRow
{
    std::shared_ptr<const DownloadItem> item;
    /// The item's place among the loaded texts while it is unchanged since the start; -1 otherwise.
    qsizetype loaded = -1;

    /// Whether the row stands for an item: a value, or a place among the loaded texts.
    [[nodiscard]] bool isSet() const { return item || loaded >= 0; }

    friend bool operator==(const SnapshotRow &, const SnapshotRow &) = default;
};
