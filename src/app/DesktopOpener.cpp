/*
 * Opens a link or folder through the desktop and, when the desktop refuses, puts a plain-language
 * reason on the download manager's alert.
 */
#include "DesktopOpener.h"

#include "engine/DownloadManager.h"

#include <QDesktopServices>
#include <QDir>

using namespace Qt::StringLiterals;

namespace DesktopOpener {

bool open(const QUrl &url, DownloadManager *manager)
{
    if (QDesktopServices::openUrl(url))
        return true;
    // With a null manager the caller still gets false, but no alert is set.
    if (manager)
        manager->setAlertMessage(failureText(url));
    return false;
}

QString failureText(const QUrl &url)
{
    // A local file is named as a folder, its path cleaned and shown with native separators.
    if (url.isLocalFile()) {
        return u"Could not open the folder “%1”. This computer has no program set up to open folders."_s.arg(
            QDir::toNativeSeparators(QDir::cleanPath(url.toLocalFile())));
    }
    return u"Could not open %1. This computer has no web browser set up to open it."_s.arg(url.toString());
}

} // namespace DesktopOpener
