pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Orvella.Components

// A hairline between groups of menu entries.
T.MenuSeparator {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4

    contentItem: Rectangle {
        implicitWidth: 180
        implicitHeight: 1
        color: AppPalette.line
    }
}
