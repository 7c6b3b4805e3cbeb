#pragma once

#include <QStringList>

/// Whether the window can open: Qt aborts when it finds no display to open it on.
namespace GraphicalSession {

/// True when the environment names a display (X11 or Wayland) or a Qt platform, or the
/// arguments choose one with Qt's `-platform`.
[[nodiscard]] bool available(const QStringList &arguments);

} // namespace GraphicalSession
