pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Orvella.Components

// A help text: a small card above the control.
T.ToolTip {
    id: control

    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: -implicitHeight - 4
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    margins: 6
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5
    font.family: Theme.fontFamily
    font.pixelSize: Theme.subheadlineSize
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        text: control.text
        font: control.font
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: AppPalette.primary
    }
    background: Rectangle {
        radius: Theme.controlRadius
        color: AppPalette.surface
        border.color: AppPalette.line
    }
}
