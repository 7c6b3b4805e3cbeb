#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

/// The application's icon: the detailed mark in white on a rounded tile of the brand's green,
/// as the welcome sheet shows it. Drawn from the mark's outline, so the icon follows the mark.
namespace AppIcon {

/// The square sizes, in pixels, of the icon theme's folders that get a picture.
inline constexpr int themeSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

/// The icon drawn at `size` by `size` pixels.
[[nodiscard]] QImage image(int size);
/// The icon as an SVG document, for any size.
[[nodiscard]] QByteArray svg();
/// The icon at every theme size up to 256, for the window.
[[nodiscard]] QIcon icon();

} // namespace AppIcon
