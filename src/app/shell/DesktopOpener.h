#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class DownloadManager;

/// Hands folders and web pages to the desktop. A machine without a desktop opener refuses,
/// and Qt says so only on stderr; here the window's alert tells the user instead.
namespace DesktopOpener {

/// Opens `url` with the desktop's program for it. When there is none, `refused` gets the
/// sentence that says so: at once, with false, or once xdg-open has said so.
bool open(const QUrl &url, const std::function<void(const QString &failure)> &refused);
/// As above, the sentence going to the engine's alert (when there is an engine).
bool open(const QUrl &url, DownloadManager *manager);
/// The alert's text when `url` could not be opened.
[[nodiscard]] QString failureText(const QUrl &url);

} // namespace DesktopOpener
