#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

/// The application folder (`Orvella.app/`) around the running executable: `bin/` holds the
/// program, `Contents/` its description, helpers and resources. A program run from the build
/// tree sees a folder without `Contents/`.
namespace ApplicationFolder {

/// The folder above the executable's own folder; usable before the application object exists.
[[nodiscard]] QString root();
/// `Contents/Resources/<name>` inside the application folder.
[[nodiscard]] QString resource(const QString &name);
/// `Contents/Info.json`, or an empty object when it is missing or unreadable.
[[nodiscard]] QJsonObject info();
/// The short version string of the description `info`, else "Development".
[[nodiscard]] QString version(const QJsonObject &info);
/// The source checkout the program was built from, where a development run finds what a
/// packaged one has in `Contents/`. Meaningful only on the machine that built the program;
/// empty in a program built for a package.
[[nodiscard]] QString checkoutRoot();
/// Whether `path` lies on an installer: removable or optical media mounted read-only. A
/// read-only place the application runs from for good (an AppImage's image, a system
/// folder) is none.
[[nodiscard]] bool isOnInstaller(const QString &path);
/// Whether the block device `name` (such as "sr0" or "sdb1"), holding a file system of type
/// `fileSystemType`, is optical or removable, as the kernel's block folder `sysBlock` tells.
[[nodiscard]] bool isInstallerDevice(const QString &name, const QByteArray &fileSystemType,
                                     const QString &sysBlock = QStringLiteral("/sys/class/block"));
/// Where the user keeps applications: `Applications` in the home folder.
[[nodiscard]] QString applicationsFolder();

} // namespace ApplicationFolder
