pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Orvella.Components

// A thin scroll bar in the palette's tertiary colour.
T.ScrollBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 2
    visible: policy !== T.ScrollBar.AlwaysOff
    minimumSize: orientation === Qt.Horizontal ? height / width : width / height

    contentItem: Rectangle {
        implicitWidth: control.interactive ? 7 : 3
        implicitHeight: control.interactive ? 7 : 3
        radius: width / 2
        color: AppPalette.tertiary
        opacity: control.policy === T.ScrollBar.AlwaysOn || control.active && control.size < 1.0 ? 1 : 0

        Behavior on opacity {
            NumberAnimation { duration: 200 }
        }
    }
}
