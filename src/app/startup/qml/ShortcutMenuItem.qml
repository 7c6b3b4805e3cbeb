pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Components

// A menu entry that names its keyboard shortcut at its trailing edge.
MenuItem {
    id: entry

    Accessible.name: text.replace("&", "")

    readonly property string shortcutText: action && typeof action.shortcut === "string" ? action.shortcut : ""

    contentItem: RowLayout {
        spacing: Theme.shortcutSpacing

        Label {
            Layout.fillWidth: true
            text: entry.text.replace("&", "")
            font: entry.font
            color: entry.palette.windowText
            opacity: entry.enabled ? 1 : 0.4
        }
        Label {
            objectName: "shortcut"
            visible: entry.shortcutText !== ""
            text: entry.shortcutText
            font: entry.font
            color: entry.palette.windowText
            opacity: entry.enabled ? 0.6 : 0.3
        }
    }
}
