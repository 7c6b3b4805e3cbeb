pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Orvella.Components

// A main window on the palette's window colour from its first frame. The controls that the
// style leaves to the Basic style (labels, scroll bars, spin boxes) take these colours too.
T.ApplicationWindow {
    color: AppPalette.background
    palette.window: AppPalette.background
    palette.windowText: AppPalette.primary
    palette.base: AppPalette.surface
    palette.alternateBase: AppPalette.background
    palette.text: AppPalette.primary
    palette.button: AppPalette.surface
    palette.buttonText: AppPalette.primary
    palette.brightText: "white"
    palette.highlight: AppPalette.accent
    palette.highlightedText: "white"
    palette.toolTipBase: AppPalette.surface
    palette.toolTipText: AppPalette.primary
    palette.light: AppPalette.line
    palette.midlight: AppPalette.line
    palette.mid: AppPalette.tertiary
    palette.dark: AppPalette.tertiary
    palette.shadow: "black"
}
