#pragma once

#include <QString>
#include <QUrl>

/// Writes `body` as an executable shell script at `path` (replacing any file there) and
/// returns its file URL: a stand-in helper program that a test shapes as it needs.
QUrl writeShellScript(const QString &path, const QString &body);
