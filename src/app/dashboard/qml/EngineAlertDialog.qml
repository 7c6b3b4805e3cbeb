pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvella.Dashboard
import Orvella.Components

// The engine's one-shot text. However it closes, the text is cleared, so it shows once.
Dialog {
    id: dialog

    required property EngineAlert alert

    objectName: "engineAlert"
    title: "Orvella"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: 360
    closePolicy: Popup.CloseOnEscape
    focus: true
    onClosed: alert.dismiss()
    // Its one button is the default one: Return and Space press it where the focus is.
    onOpened: okButton.forceActiveFocus()
    Component.onCompleted: if (alert.shown) open()

    Connections {
        target: dialog.alert
        function onMessageChanged() {
            if (dialog.alert.shown)
                dialog.open()
            else
                dialog.close()
        }
    }

    contentItem: Label {
        objectName: "alertText"
        text: dialog.alert.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
        color: AppPalette.primary
    }
    footer: DialogButtonBox {
        Button {
            id: okButton
            objectName: "alertOk"
            text: "OK"
            highlighted: true
            DialogButtonBox.buttonRole: Dialog.RejectRole
        }
    }
}
