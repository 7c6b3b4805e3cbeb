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

bool open(const QUrl &url, DownloadManager *manager)
{
    const QPointer<DownloadManager> watched(manager);
    return open(url, [watched](const QString &failure) {
        if (watched)
            watched->setAlertMessage(failure);
    });
}

bool open(const QUrl &url, const std::function<void(const QString &failure)> &refused)
{
    const auto tell = [refused, url] { refused(failureText(url)); };
    // Qt hands the link to xdg-open and counts it opened once the program started; only
    // xdg-open's exit status says whether the desktop had a program for it.
    const QString xdgOpen = QStandardPaths::findExecutable(u"xdg-open"_s);
    if (xdgOpen.isEmpty()) {
        if (QDesktopServices::openUrl(url))
            return true;
        tell();
        return false;
    }
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(xdgOpen);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    // Its list of every browser it looked for is no news to the user; the alert says it.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [process, tell](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            tell();
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, tell](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        tell();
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
