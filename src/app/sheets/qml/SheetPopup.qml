pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvella.Components

// A sheet over the main window: centred, modal, drawn in the palette's colours, light or
// dark. Its content goes into a pane that hands those colours to every control inside. When
// the window is too short for it, the sheet keeps a margin to the window's edges and its
// content scrolls, so its buttons stay reachable.
Popup {
    id: popup

    default property alias body: pane.contentData
    readonly property Flickable scroller: scroller
    /// The sheet's title, its name for screen readers.
    required property string title
    readonly property PopupName accessibleName: PopupName {
        popup: popup
        name: popup.title
    }

    anchors.centerIn: Overlay.overlay
    height: Overlay.overlay ? Math.min(implicitHeight, Overlay.overlay.height - 2 * 16) : implicitHeight
    modal: true
    focus: true

    // Content rather than the content item: ids inside the content item would make that deferred
    // property immediate. The popup takes the implicit size of its one child.
    contentData: Flickable {
        id: scroller

        anchors.fill: parent
        objectName: "sheetScroller"
        implicitWidth: pane.implicitWidth
        implicitHeight: pane.implicitHeight
        contentWidth: width
        contentHeight: pane.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: contentHeight > height
        ScrollBar.vertical: ScrollBar {
            parent: popup.background
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.topMargin: 10
            anchors.bottomMargin: 10
            anchors.rightMargin: 3
            policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        Pane {
            id: pane

            width: scroller.width
            height: Math.max(implicitHeight, scroller.height)
            padding: 0
            palette.window: AppPalette.background
            palette.windowText: AppPalette.primary
            palette.text: AppPalette.primary
            palette.buttonText: AppPalette.primary
            palette.base: AppPalette.surface
            palette.button: AppPalette.surface
            palette.highlight: AppPalette.accent
            palette.highlightedText: "white"
            palette.mid: AppPalette.tertiary
            palette.dark: AppPalette.tertiary
            background: null
        }
    }
    background: Rectangle {
        radius: Theme.dialogRadius
        color: AppPalette.background
        border.color: AppPalette.line
    }
}
