pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Components

// Shown instead of the dashboard when the engine could not open the library.
Rectangle {
    id: view

    property string startupError
    /// Why the data folder did not open; empty while nothing went wrong.
    property string openFailure
    signal openDataFolder

    color: AppPalette.background

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 80, 520)
        spacing: 10

        Icon {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 6
            implicitWidth: 40
            implicitHeight: 40
            name: "externaldrive.badge.exclamationmark"
            color: AppPalette.secondary
        }
        Label {
            objectName: "failureTitle"
            Layout.alignment: Qt.AlignHCenter
            text: "Orvella could not start"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.failureTitleSize
            font.weight: Font.DemiBold
            color: AppPalette.primary
        }
        Label {
            objectName: "failureDescription"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            color: AppPalette.secondary
            text: "Your saved data has been preserved. " + (view.startupError || "Unknown error")
        }
        Button {
            id: openButton
            objectName: "openDataFolder"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            leftPadding: 16
            rightPadding: 16
            text: "Open Data Folder"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            onClicked: view.openDataFolder()
        }
        Label {
            objectName: "openFailure"
            Layout.fillWidth: true
            Layout.topMargin: 4
            visible: view.openFailure !== ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 12
            color: AppPalette.red
            text: view.openFailure
        }
    }
}
