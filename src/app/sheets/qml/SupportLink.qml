pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvella.Components

// "Help & support": a link to the maker's support page, reached with Tab and opened with a
// click, Return or Space.
AbstractButton {
    id: link

    objectName: "supportLink"
    text: "Help & support"
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: text

    contentItem: Label {
        text: link.text
        font.family: link.font.family
        font.pixelSize: link.font.pixelSize
        font.underline: link.hovered
        color: AppPalette.accent
    }
    background: null

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    FocusMark {
        control: link
        radius: Theme.entryRadius
    }
}
