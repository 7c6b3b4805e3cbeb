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
    leftPadding: 20
    rightPadding: 20
    topPadding: 6
    bottomPadding: 6
    font.family: Theme.fontFamily
    font.pixelSize: 13

    background: Rectangle {
        radius: 12
        color: AppPalette.background
        border.color: AppPalette.line
    }
    header: Text {
        text: control.title
        visible: control.title.length > 0
        elide: Text.ElideRight
        font.family: control.font.family
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: AppPalette.primary
        leftPadding: 20
        rightPadding: 20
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
