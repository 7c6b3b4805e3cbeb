#pragma once

#include <QString>

class DownloadManager;

/// Shows a file in the desktop's file manager.
namespace FileReveal {

/// Asks the file manager over D-Bus to show the folder with `path` selected; when no file
/// manager answers, opens the folder instead, and `manager`'s alert tells when that fails.
void show(const QString &path, DownloadManager *manager);

} // namespace FileReveal
