#pragma once

#include <QPalette>

/// The system palettes that a light and a dark desktop hand to the application. Set one as the
/// application's palette before the window opens to start the application in that appearance.
namespace DesktopPalette {

[[nodiscard]] QPalette light();
[[nodiscard]] QPalette dark();
[[nodiscard]] QPalette of(bool dark);

} // namespace DesktopPalette
