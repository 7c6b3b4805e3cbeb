#include "FolderChooser.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformtheme.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

FolderChooser::FolderChooser(QObject *parent)
    : QObject(parent)
{
}

bool FolderChooser::nativeDialog() const
{
    // The same question Qt Quick's FolderDialog asks before it falls back to its QML one,
    // which offers no way to make a folder.
    const QPlatformTheme *theme = QGuiApplicationPrivate::platformTheme();
    return theme && !QGuiApplication::testAttribute(Qt::AA_DontUseNativeDialogs)
        && theme->usePlatformNativeDialog(QPlatformTheme::FileDialog);
}

QString FolderChooser::createFolder(const QUrl &parent, const QString &name) const
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed == u"." || trimmed == u"..")
        return QStringLiteral("Enter a name for the new folder.");
    if (trimmed.contains(u'/'))
        return QStringLiteral("A folder name cannot contain “/”.");
    const QString path = QDir(parent.toLocalFile()).filePath(trimmed);
    if (QFileInfo::exists(path))
        return QStringLiteral("The name “%1” is already taken in this folder.").arg(trimmed);
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0)
        return QStringLiteral("Could not create the folder “%1”. %2.")
            .arg(trimmed, QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

QUrl FolderChooser::childFolder(const QUrl &parent, const QString &name) const
{
    return QUrl::fromLocalFile(QDir(parent.toLocalFile()).filePath(name.trimmed()));
}

QString FolderChooser::path(const QUrl &folder) const
{
    return QDir::cleanPath(folder.toLocalFile());
}

QUrl FolderChooser::enclosingFolder(const QUrl &folder) const
{
    QDir dir(folder.toLocalFile());
    dir.cdUp();
    return QUrl::fromLocalFile(dir.path());
}

QUrl FolderChooser::nearestExistingFolder(const QUrl &folder) const
{
    // A folder removed or unmounted since it was chosen would show as an empty list, and
    // "Choose" would hand back a folder that is not there.
    QString path = QDir::cleanPath(folder.toLocalFile());
    if (path.isEmpty())
        path = QDir::homePath();
    while (!QFileInfo(path).isDir() && path != u"/")
        path = QFileInfo(path).path();
    return QUrl::fromLocalFile(path);
}
