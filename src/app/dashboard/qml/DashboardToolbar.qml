pragma ComponentBehavior: Bound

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
        spacing: Theme.controlSpacing

        Item {
            Layout.fillWidth: true
        }
        ToolButton {
            id: pauseAllButton
            objectName: "pauseAllButton"
            enabled: toolbar.canPauseAll
            implicitWidth: 32
            implicitHeight: Theme.toolButtonHeight
            hoverEnabled: true
            Accessible.name: "Pause all downloads"
            ToolTip.text: "Pause all downloads"
            ToolTip.visible: hovered
            ToolTip.delay: 700
            contentItem: Icon {
                name: "pause"
                color: AppPalette.primary
                opacity: pauseAllButton.enabled ? 1 : 0.35
                implicitWidth: Theme.iconSize
                implicitHeight: Theme.iconSize
            }
            background: Rectangle {
                radius: Theme.controlRadius
                color: pauseAllButton.hovered && pauseAllButton.enabled ? AppPalette.line : "transparent"
            }
            onClicked: toolbar.pauseAll()

            FocusMark {
                control: pauseAllButton
            }
        }
        ToolButton {
            id: newButton
            objectName: "newDownloadButton"
            hoverEnabled: true
            leftPadding: 10
            rightPadding: 12
            implicitHeight: Theme.toolButtonHeight
            Accessible.name: "New Download"
            ToolTip.text: "New download (Ctrl+N)"
            ToolTip.visible: hovered
            ToolTip.delay: 700
            contentItem: RowLayout {
                spacing: Theme.iconSpacing
                Icon {
                    name: "plus"
                    color: AppPalette.primary
                    implicitWidth: Theme.iconSize
                    implicitHeight: Theme.iconSize
                }
                Label {
                    text: "New Download"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.bodySize
                    color: AppPalette.primary
                }
            }
            background: Rectangle {
                radius: Theme.controlRadius
                color: newButton.hovered ? AppPalette.line : "transparent"
                border.width: 1
                border.color: AppPalette.line
            }
            onClicked: toolbar.newDownload()

            FocusMark {
                control: newButton
            }
        }
    }
}
