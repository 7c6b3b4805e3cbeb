pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Orvella.Components

// The keyboard-focus mark every focusable control shares: an accent outline just outside the
// control, shown only while its focus came from the keyboard (a click marks nothing). Put it
// inside the control. When it shows, the scrolling view around the control brings it into sight.
//   required property Control control  the control it marks
//   property real radius               its corners; the controls' own by default
Rectangle {
    id: mark

    required property T.Control control

    objectName: "keyboardFocus"
    anchors.fill: parent
    anchors.margins: -3
    radius: Theme.controlRadius + 3
    z: 1
    color: "transparent"
    border.width: 2
    border.color: AppPalette.accent
    visible: control.visualFocus && control.enabled
    onVisibleChanged: {
        if (visible)
            reveal()
    }

    /// Scrolls the nearest view that holds the control as little as needed to show it whole.
    function reveal() {
        let above = control.parent
        while (above && !(above as Flickable))
            above = above.parent
        const view = above as Flickable
        if (!view)
            return
        const top = control.mapToItem(view.contentItem, 0, 0).y - 8
        const bottom = top + control.height + 16
        const last = view.originY + Math.max(0, view.contentHeight - view.height)
        if (top < view.contentY)
            view.contentY = Math.max(view.originY, top)
        else if (bottom > view.contentY + view.height)
            view.contentY = Math.min(last, bottom - view.height)
    }
}
