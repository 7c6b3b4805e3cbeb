import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Components

// The detail column's toolbar: pause all and new download, at its trailing end.
Rectangle {
    id: toolbar

    required property bool canPauseAll
    signal pauseAll
    signal newDownload

    implicitHeight: 48
    color: AppPalette.background

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 8

        Item {
            Layout.fillWidth: true
        }
        ToolButton {
            id: pauseAllButton
            objectName: "pauseAllButton"
            enabled: toolbar.canPauseAll
            implicitWidth: 32
            implicitHeight: 30
            hoverEnabled: true
            Accessible.name: "Pause all downloads"
            ToolTip.text: "Pause all downloads"
            ToolTip.visible: hovered
            ToolTip.delay: 700
            contentItem: Icon {
                name: "pause"
                color: AppPalette.primary
                opacity: pauseAllButton.enabled ? 1 : 0.35
                implicitWidth: 16
                implicitHeight: 16
            }
            background: Rectangle {
                radius: 7
                color: pauseAllButton.hovered && pauseAllButton.enabled ? AppPalette.line : "transparent"
            }
            onClicked: toolbar.pauseAll()
        }
        ToolButton {
            id: newButton
            objectName: "newDownloadButton"
            hoverEnabled: true
            leftPadding: 10
            rightPadding: 12
            implicitHeight: 30
            Accessible.name: "New Download"
            ToolTip.text: "New download (Ctrl+N)"
            ToolTip.visible: hovered
            ToolTip.delay: 700
            contentItem: RowLayout {
                spacing: 6
                Icon {
                    name: "plus"
                    color: AppPalette.primary
                    implicitWidth: 16
                    implicitHeight: 16
                }
                Label {
                    text: "New Download"
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    color: AppPalette.primary
                }
            }
            background: Rectangle {
                radius: 7
                color: newButton.hovered ? AppPalette.line : "transparent"
                border.width: 1
                border.color: AppPalette.line
            }
            onClicked: toolbar.newDownload()
        }
    }
}
