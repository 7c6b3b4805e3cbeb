#include "DesktopOpener.h"

#include "engine/DownloadManager.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace DesktopOpener {

namespace {

void tell(const QPointer<DownloadManager> &manager, const QUrl &url)
{
    if (manager)
        manager->setAlertMessage(failureText(url));
}

} // namespace

bool open(const QUrl &url, DownloadManager *manager)
{
    // Qt hands the link to xdg-open and counts it opened once the program started; only
    // xdg-open's exit status says whether the desktop had a program for it.
    const QString xdgOpen = QStandardPaths::findExecutable(u"xdg-open"_s);
    if (xdgOpen.isEmpty()) {
        if (QDesktopServices::openUrl(url))
            return true;
        tell(manager, url);
        return false;
    }
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(xdgOpen);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    // Its list of every browser it looked for is no news to the user; the alert says it.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const QPointer<DownloadManager> watched(manager);
    QObject::connect(process, &QProcess::finished, process, [process, url, watched](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            tell(watched, url);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, url, watched](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        tell(watched, url);
        process->deleteLater();
    });
    process->start();
    return true;
}

QString failureText(const QUrl &url)
{
    if (url.isLocalFile()) {
        return u"Could not open the folder “%1”. This computer has no program set up to open folders."_s.arg(
            QDir::toNativeSeparators(QDir::cleanPath(url.toLocalFile())));
    }
    return u"Could not open %1. This computer has no web browser set up to open it."_s.arg(url.toString());
}

} // namespace DesktopOpener
