#include "ApplicationFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStorageInfo>

namespace ApplicationFolder {

QString root()
{
    // What QCoreApplication::applicationDirPath reads on Linux, without needing the application.
    const QFileInfo executable(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    return QFileInfo(executable.absolutePath()).absolutePath();
}

QString resource(const QString &name)
{
    return root() + QStringLiteral("/Contents/Resources/") + name;
}

QJsonObject info()
{
    QFile file(root() + QStringLiteral("/Contents/Info.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QString version(const QJsonObject &info)
{
    const QJsonValue value = info.value(u"CFBundleShortVersionString");
    return value.isString() ? value.toString() : QStringLiteral("Development");
}

QString checkoutRoot()
{
    return QStringLiteral(ORVELLA_CHECKOUT_DIR);
}

namespace {

QByteArray firstLine(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed() : QByteArray();
}

} // namespace

bool isOnInstaller(const QString &path)
{
    const QStorageInfo volume(path);
    if (!volume.isValid() || !volume.isReadOnly())
        return false;
    // FUSE images (an AppImage) and other virtual file systems have no /dev device.
    const QString device = QFileInfo(QString::fromLocal8Bit(volume.device())).canonicalFilePath();
    if (!device.startsWith(QStringLiteral("/dev/")))
        return false;
    return isInstallerDevice(QFileInfo(device).fileName(), volume.fileSystemType());
}

bool isInstallerDevice(const QString &name, const QByteArray &fileSystemType, const QString &sysBlock)
{
    if (fileSystemType == "iso9660" || fileSystemType == "udf")
        return true;
    const QString entry = QFileInfo(sysBlock + u'/' + name).canonicalFilePath();
    if (entry.isEmpty())
        return false;
    // A partition's own folder lies inside its disk's, which tells whether the disk is removable.
    const QString disk = QFile::exists(entry + QStringLiteral("/partition")) ? QFileInfo(entry).path() : entry;
    // SCSI type 5 is a CD or DVD drive.
    return firstLine(disk + QStringLiteral("/removable")) == "1"
        || firstLine(disk + QStringLiteral("/device/type")) == "5";
}

QString applicationsFolder()
{
    return QDir::homePath() + QStringLiteral("/Applications");
}

} // namespace ApplicationFolder
