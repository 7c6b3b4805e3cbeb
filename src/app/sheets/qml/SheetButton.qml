import QtQuick
import QtQuick.Controls
import Orvella.Components

// A push button of the sheets: bordered, or filled with the accent for the default action.
Button {
    id: button

    property bool prominent: false

    implicitHeight: 28
    leftPadding: 14
    rightPadding: 14
    font.pixelSize: 12
    font.weight: prominent ? Font.DemiBold : Font.Normal
    Accessible.name: text

    contentItem: Text {
        text: button.text
        font: button.font
        color: button.prominent ? "white" : AppPalette.primary
        opacity: button.enabled ? 1 : 0.45
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: 7
        color: button.prominent ? AppPalette.accent : AppPalette.surface
        opacity: button.enabled ? (button.down ? 0.8 : 1) : (button.prominent ? 0.45 : 1)
        border.width: button.prominent ? 0 : 1
        border.color: AppPalette.line
    }
}
