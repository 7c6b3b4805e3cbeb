import QtQuick
import QtQuick.Templates as T

// The buttons of an alert, at its trailing end.
T.DialogButtonBox {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    contentWidth: (contentItem as ListView).contentWidth
    spacing: 8
    leftPadding: 20
    rightPadding: 20
    topPadding: 8
    bottomPadding: 18
    alignment: Qt.AlignRight

    delegate: Button {
        highlighted: DialogButtonBox.buttonRole === T.Dialog.AcceptRole
                     || control.count === 1
    }
    contentItem: ListView {
        implicitWidth: contentWidth
        implicitHeight: 28
        model: control.contentModel
        spacing: control.spacing
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
    }
    background: null
}
