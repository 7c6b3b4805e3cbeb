pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvella.Components

// An on/off switch drawn from the palette.
Switch {
    id: toggle

    spacing: 10
    padding: 0
    Accessible.name: text

    indicator: Rectangle {
        x: toggle.width - width
        y: (toggle.height - height) / 2
        implicitWidth: 32
        implicitHeight: 18
        radius: 9
        color: toggle.checked ? AppPalette.accent : AppPalette.line
        border.color: toggle.checked ? AppPalette.accent : AppPalette.tertiary

        Rectangle {
            x: toggle.checked ? parent.width - width - 2 : 2
            y: 2
            width: 14
            height: 14
            radius: 7
            color: "white"
        }
    }
    contentItem: Text {
        rightPadding: toggle.indicator.width + toggle.spacing
        text: toggle.text
        font: toggle.font
        color: AppPalette.primary
        verticalAlignment: Text.AlignVCenter
    }

    FocusMark {
        control: toggle
    }
}
