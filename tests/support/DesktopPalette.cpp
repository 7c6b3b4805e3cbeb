#include "DesktopPalette.h"

namespace DesktopPalette {

QPalette light()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xF5, 0xF5, 0xF5));
    palette.setColor(QPalette::Button, QColor(0xF6, 0xF6, 0xF6));
    palette.setColor(QPalette::WindowText, QColor(0x1D, 0x1D, 0x1F));
    palette.setColor(QPalette::Text, QColor(0x1D, 0x1D, 0x1F));
    palette.setColor(QPalette::ButtonText, QColor(0x1D, 0x1D, 0x1F));
    palette.setColor(QPalette::PlaceholderText, QColor(0x8A, 0x8A, 0x8E));
    palette.setColor(QPalette::Highlight, QColor::fromRgbF(0.06f, 0.55f, 0.47f));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Mid, QColor(0xC8, 0xC8, 0xC8));
    return palette;
}

QPalette dark()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x26, 0x26, 0x28));
    palette.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1F));
    palette.setColor(QPalette::AlternateBase, QColor(0x2A, 0x2A, 0x2C));
    palette.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3C));
    palette.setColor(QPalette::WindowText, QColor(0xF2, 0xF2, 0xF4));
    palette.setColor(QPalette::Text, QColor(0xF2, 0xF2, 0xF4));
    palette.setColor(QPalette::ButtonText, QColor(0xF2, 0xF2, 0xF4));
    palette.setColor(QPalette::PlaceholderText, QColor(0x8E, 0x8E, 0x93));
    palette.setColor(QPalette::Highlight, QColor::fromRgbF(0.06f, 0.55f, 0.47f));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Mid, QColor(0x48, 0x48, 0x4A));
    return palette;
}

QPalette of(bool isDark)
{
    return isDark ? dark() : light();
}

} // namespace DesktopPalette
