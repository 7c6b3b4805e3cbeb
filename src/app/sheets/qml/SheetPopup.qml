import QtQuick
import QtQuick.Controls
import Orvella.Components

// A sheet over the main window: centred, modal, drawn in the palette's colours, light or
// dark. Its content goes into a pane that hands those colours to every control inside.
Popup {
    default property alias body: pane.contentData

    anchors.centerIn: Overlay.overlay
    modal: true
    focus: true

    contentItem: Pane {
        id: pane

        padding: 0
        palette.window: AppPalette.background
        palette.windowText: AppPalette.primary
        palette.text: AppPalette.primary
        palette.buttonText: AppPalette.primary
        palette.base: AppPalette.surface
        palette.button: AppPalette.surface
        palette.placeholderText: AppPalette.tertiary
        palette.highlight: AppPalette.accent
        palette.highlightedText: "white"
        palette.mid: AppPalette.tertiary
        palette.dark: AppPalette.tertiary
        background: null
    }
    background: Rectangle {
        radius: 12
        color: AppPalette.background
        border.color: AppPalette.line
    }
}
