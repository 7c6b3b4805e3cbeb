#pragma once

#include <QString>

/// Shows a file in the desktop's file manager.
namespace FileReveal {

/// Asks the file manager over D-Bus to show the folder with `path` selected; when no file
/// manager answers, opens the folder instead.
void show(const QString &path);

} // namespace FileReveal
