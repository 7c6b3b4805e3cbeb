// Not `pragma ComponentBehavior: Bound`: Qt 6.4's dialog button box cannot make its buttons from
// a delegate bound to this file ("Cannot create new component instance before completing the
// previous"). Unbound, its ids are out of qmllint's sight inside the delegate.
// qmllint disable unqualified

import QtQuick
import QtQuick.Templates as T
import Orvella.Components

// The buttons of an alert, at its trailing end.
T.DialogButtonBox {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    contentWidth: (contentItem as ListView).contentWidth
    spacing: Theme.controlSpacing
    leftPadding: Theme.dialogPadding
    rightPadding: Theme.dialogPadding
    topPadding: 8
    bottomPadding: 18
    alignment: Qt.AlignRight

    delegate: Button {
        highlighted: DialogButtonBox.buttonRole === T.Dialog.AcceptRole
                     || control.count === 1
    }
    contentItem: ListView {
        implicitWidth: contentWidth
        implicitHeight: Theme.controlHeight
        model: control.contentModel
        spacing: control.spacing
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
    }
    background: null
}
