pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Orvella.Components

// A menu of the menu bar or a context menu: a rounded card of entries.
T.Menu {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    margins: 0
    padding: Theme.menuPadding
    overlap: 1
    font.family: Theme.fontFamily
    font.pixelSize: Theme.bodySize
    // Entries take their text and highlight colours from here; a destructive entry sets its own.
    palette.windowText: AppPalette.primary
    palette.highlight: AppPalette.accent

    delegate: MenuItem {}

    readonly property PopupName accessibleName: PopupName {
        popup: control
        name: control.title.replace("&", "")
    }

    contentItem: ListView {
        implicitHeight: contentHeight
        model: control.contentModel
        interactive: Window.window
                     ? contentHeight + control.topPadding + control.bottomPadding > Window.window.height
                     : false
        clip: true
        currentIndex: control.currentIndex
    }
    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 30
        radius: Theme.menuRadius
        color: AppPalette.surface
        border.color: AppPalette.line
    }
}
