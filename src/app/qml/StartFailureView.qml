import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Shown instead of the dashboard when the engine could not open the library.
Rectangle {
    id: view

    property string startupError
    signal openDataFolder

    color: palette.window

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 80, 520)
        spacing: 10

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Orvella could not start"
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: palette.placeholderText
            text: "Your saved data has been preserved. " + (view.startupError || "Unknown error")
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            text: "Open Data Folder"
            onClicked: view.openDataFolder()
        }
    }
}
