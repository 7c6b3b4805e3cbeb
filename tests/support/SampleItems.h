#pragma once

#include "records/DownloadItem.h"
#include "records/DownloadSettings.h"

/// Download records with known contents for tests of their saved form.
namespace SampleItems {

/// An HTTP download with every optional field set, including 64-bit extremes.
[[nodiscard]] DownloadItem fullHttpItem();
/// A fresh HTTP download: no optional field set, no segments.
[[nodiscard]] DownloadItem bareHttpItem();
/// A video download with its choice and the progress of two streams.
[[nodiscard]] DownloadItem videoItem();
[[nodiscard]] DownloadSettings settings();

} // namespace SampleItems
