#pragma once

#include <QJsonObject>
#include <QString>

/// The application folder (`Orvella.app/`) around the running executable: `bin/` holds the
/// program, `Contents/` its description, helpers and resources. A program run from the build
/// tree sees a folder without `Contents/`.
namespace ApplicationFolder {

/// The folder above the executable's own folder.
[[nodiscard]] QString root();
/// `Contents/Resources/<name>` inside the application folder.
[[nodiscard]] QString resource(const QString &name);
/// `Contents/Info.json`, or an empty object when it is missing or unreadable.
[[nodiscard]] QJsonObject info();
/// Whether `path` lies on a volume mounted read-only.
[[nodiscard]] bool isReadOnly(const QString &path);

} // namespace ApplicationFolder
