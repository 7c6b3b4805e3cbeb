#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>

/// Replaces a file so that it always holds either its previous or its new complete contents.
namespace AtomicFile {

/// Writes `pieces`, one after the other, to a temporary file next to `path` (readable by its owner
/// only), flushes it to disk and renames it over `path`. Throws FileError, leaving `path` as it was.
/// False, leaving `path` as it was, when `superseded` says before the flush that a newer text is
/// on its way.
bool write(const QString &path, const QList<QByteArrayView> &pieces, const std::function<bool()> &superseded = {});

/// Deletes the temporary files of writes to `path` that a crash cut short; nothing else is touched.
void removeLeftovers(const QString &path);

} // namespace AtomicFile
