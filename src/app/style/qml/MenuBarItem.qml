pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Orvella.Components

// One title of the menu bar.
T.MenuBarItem {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    // Escape closes the menu through its title, as a second click on it would. A menu that
    // closed itself with the pointer resting on its title left the bar opening whichever title
    // the pointer crossed next, so the click on that title closed it again.
    Component.onCompleted: {
        if (menu)
            menu.closePolicy &= ~T.Popup.CloseOnEscape
    }
    Shortcut {
        sequences: ["Escape"]
        enabled: control.menu !== null && control.menu.visible
        onActivated: control.triggered()
    }

    // Screen readers read the title without the mnemonic's marker.
    Accessible.name: text.replace("&", "")

    leftPadding: 9
    rightPadding: 9
    topPadding: 4
    bottomPadding: 4

    contentItem: Text {
        text: control.text.replace("&", "")
        font: control.font
        color: AppPalette.primary
        opacity: control.enabled ? 1 : 0.4
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitHeight: 24
        radius: Theme.entryRadius
        color: control.highlighted ? AppPalette.line : "transparent"
    }
}
