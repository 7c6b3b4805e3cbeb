pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvella.Components

// A checkbox drawn from the palette and the icon table.
CheckBox {
    id: box

    spacing: 8
    padding: 0
    Accessible.name: text

    indicator: Rectangle {
        x: box.leftPadding
        y: (box.height - height) / 2
        implicitWidth: 16
        implicitHeight: 16
        radius: 4
        color: box.checked ? AppPalette.accent : AppPalette.surface
        border.color: box.checked ? AppPalette.accent : AppPalette.tertiary

        Icon {
            anchors.centerIn: parent
            width: 12
            height: 12
            name: "checkmark"
            color: "white"
            visible: box.checked
        }
    }
    contentItem: Text {
        leftPadding: box.indicator.width + box.spacing
        text: box.text
        font: box.font
        color: AppPalette.primary
        verticalAlignment: Text.AlignVCenter
    }

    FocusMark {
        control: box
    }
}
