pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Orvella.Components

// The window's menu bar, on the window's own background above a hairline.
T.MenuBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    leftPadding: 6
    topPadding: 2
    bottomPadding: 2
    font.family: Theme.fontFamily
    font.pixelSize: Theme.bodySize

    delegate: MenuBarItem {}

    contentItem: Row {
        spacing: control.spacing
        Repeater {
            model: control.contentModel
        }
    }
    background: Rectangle {
        implicitHeight: 30
        color: AppPalette.background

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: AppPalette.line
        }
    }
}
