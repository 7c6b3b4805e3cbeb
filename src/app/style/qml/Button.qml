pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Orvella.Components

// A push button: a bordered card, or filled with the accent when highlighted (the default
// action). Its text colour is the palette's button text, so a destructive button can turn it red.
T.Button {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 14
    rightPadding: 14
    topPadding: 5
    bottomPadding: 5
    font.family: Theme.fontFamily
    font.pixelSize: Theme.calloutSize
    font.weight: highlighted ? Font.DemiBold : Font.Normal
    palette.buttonText: AppPalette.primary
    hoverEnabled: true

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.highlighted ? "white" : control.palette.buttonText
        opacity: control.enabled ? 1 : 0.45
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitWidth: 64
        implicitHeight: Theme.controlHeight
        visible: !control.flat
        radius: Theme.controlRadius
        color: control.highlighted ? AppPalette.accent : AppPalette.surface
        opacity: control.enabled ? (control.down ? 0.8 : 1) : (control.highlighted ? 0.45 : 1)
        border.width: control.highlighted ? 0 : 1
        border.color: AppPalette.line
    }

    FocusMark {
        control: control
    }
}
