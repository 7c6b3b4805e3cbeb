/*
 * Builds the light and dark palettes the screenshots set before opening windows. palette() fills a
 * default QPalette from one Colours set and gives the same text colour to WindowText, Text and
 * ButtonText. Highlight and HighlightedText are fixed, and any role not set keeps QPalette's
 * default. of() picks one of the two palettes.
 */
#include "DesktopPalette.h"

namespace DesktopPalette {

namespace {

/// The colours in which the two desktops differ; the highlight is the same in both.
struct Colours
{
    QColor window, base, alternateBase, button, text, placeholder, mid;
};

QPalette palette(const Colours &colours)
{
    QPalette palette;
    palette.setColor(QPalette::Window, colours.window);
    palette.setColor(QPalette::Base, colours.base);
    palette.setColor(QPalette::AlternateBase, colours.alternateBase);
    palette.setColor(QPalette::Button, colours.button);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, colours.text);
    palette.setColor(QPalette::PlaceholderText, colours.placeholder);
    // The highlight is the same in both appearances, so it stays out of Colours.
    palette.setColor(QPalette::Highlight, QColor::fromRgbF(0.06f, 0.55f, 0.47f));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Mid, colours.mid);
    return palette;
}

} // namespace

QPalette light()
{
    return palette({QColor(0xEC, 0xEC, 0xEC), Qt::white, QColor(0xF5, 0xF5, 0xF5), QColor(0xF6, 0xF6, 0xF6),
                    QColor(0x1D, 0x1D, 0x1F), QColor(0x8A, 0x8A, 0x8E), QColor(0xC8, 0xC8, 0xC8)});
}

QPalette dark()
{
    return palette({QColor(0x26, 0x26, 0x28), QColor(0x1E, 0x1E, 0x1F), QColor(0x2A, 0x2A, 0x2C),
                    QColor(0x3A, 0x3A, 0x3C), QColor(0xF2, 0xF2, 0xF4), QColor(0x8E, 0x8E, 0x93),
                    QColor(0x48, 0x48, 0x4A)});
}

QPalette of(bool isDark)
{
    return isDark ? dark() : light();
}

} // namespace DesktopPalette
