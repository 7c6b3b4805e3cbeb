pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvella.Components

// One menu entry: its text, its shortcut at the end, the accent behind it when highlighted.
// Its text and highlight take the palette's window text and highlight, so a destructive entry
// can turn both red.
T.MenuItem {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    leftPadding: Theme.entryPadding
    rightPadding: Theme.entryPadding
    topPadding: 5
    bottomPadding: 5
    spacing: Theme.shortcutSpacing
    Accessible.name: text.replace("&", "")

    // A shortcut written as text; a standard key has no text to show here.
    readonly property string shortcutText: action && typeof action.shortcut === "string" ? action.shortcut : ""

    contentItem: RowLayout {
        spacing: control.spacing
        opacity: control.enabled ? 1 : 0.4

        Text {
            Layout.fillWidth: true
            text: control.text.replace("&", "")
            font: control.font
            color: control.highlighted ? "white" : control.palette.windowText
            elide: Text.ElideRight
        }
        Text {
            visible: control.shortcutText.length > 0
            text: control.shortcutText
            font.family: control.font.family
            font.pixelSize: control.font.pixelSize - 1
            color: control.highlighted ? "white" : AppPalette.secondary
        }
    }
    background: Rectangle {
        implicitWidth: 180
        implicitHeight: Theme.entryHeight
        radius: Theme.entryRadius
        color: control.highlighted ? control.palette.highlight : "transparent"
        opacity: control.down ? 0.85 : 1
    }
}
