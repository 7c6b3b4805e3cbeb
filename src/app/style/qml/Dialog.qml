pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Orvella.Components

// An alert: a card with a semibold title, the message and the buttons at the end.
T.Dialog {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth,
                            implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))
    leftPadding: Theme.dialogPadding
    rightPadding: Theme.dialogPadding
    topPadding: 6
    bottomPadding: 6
    font.family: Theme.fontFamily
    font.pixelSize: Theme.bodySize

    background: Rectangle {
        radius: Theme.dialogRadius
        color: AppPalette.background
        border.color: AppPalette.line
    }
    header: Text {
        text: control.title
        visible: control.title.length > 0
        elide: Text.ElideRight
        font.family: control.font.family
        font.pixelSize: Theme.dialogTitleSize
        font.weight: Font.DemiBold
        color: AppPalette.primary
        leftPadding: Theme.dialogPadding
        rightPadding: Theme.dialogPadding
        topPadding: 18
    }
    footer: DialogButtonBox {
        visible: count > 0
    }

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, AppPalette.isDark ? 0.45 : 0.25)
    }
    T.Overlay.modeless: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.08)
    }
}
