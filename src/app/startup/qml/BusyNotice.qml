import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Shown by a start whose running copy takes the folder but does not answer: the start goes on
// waiting behind it until the copy answers or ends, or the user quits.
ApplicationWindow {
    id: notice
    objectName: "busyNotice"

    signal quitRequested()

    title: "Orvella"
    width: 440
    height: content.implicitHeight + 48
    minimumWidth: 440
    minimumHeight: height
    flags: Qt.Dialog
    visible: true
    onClosing: notice.quitRequested()

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: "Orvella is already running but does not answer."
            font.weight: Font.DemiBold
            wrapMode: Text.WordWrap
        }
        Label {
            Layout.fillWidth: true
            text: "This window closes and Orvella opens as soon as the running copy answers or ends. If it stays like this, end it and start Orvella again."
            wrapMode: Text.WordWrap
        }
        Button {
            objectName: "quitButton"
            Layout.alignment: Qt.AlignRight
            text: "Quit"
            onClicked: notice.quitRequested()
        }
    }
}
