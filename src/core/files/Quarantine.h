#pragma once

#include <QString>
#include <QUrl>

/// The marks that tell the desktop a file came from the web: extended attributes on the file.
namespace Quarantine {

/// The application identifier recorded as the agent that saved a download.
inline constexpr char applicationIdentifier[] = "app.orvella.Orvella";

/// Marks the open file `fd` (found at `path`) as a web download of `source`.
/// A file system without extended attributes leaves the file unmarked, and an origin too long to
/// be kept is left out; any other failure throws FileError.
void mark(int fd, const QString &path, const QUrl &source);

} // namespace Quarantine
