pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Dashboard
import Orvella.Components

// The panel without rows: no match for the search, an empty filter, or an empty library.
Flickable {
    id: view

    required property string filter
    required property string search
    signal addRequested

    contentHeight: Math.max(height, column.implicitHeight + 36)
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar {}

    EmptyState {
        id: state
        filter: view.filter
        search: view.search
    }

    ColumnLayout {
        id: column
        objectName: "emptyState"
        width: view.width - 36
        x: 18
        y: Math.max(18, (view.contentHeight - implicitHeight) / 2)
        spacing: 10

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 64
            implicitHeight: 64
            radius: 18
            color: Qt.rgba(AppPalette.accent.r, AppPalette.accent.g, AppPalette.accent.b, 0.07)

            Icon {
                anchors.centerIn: parent
                width: 29
                height: 29
                name: state.symbol
                color: AppPalette.accent
            }
        }
        Label {
            objectName: "emptyTitle"
            Layout.alignment: Qt.AlignHCenter
            text: state.title
            font.family: Theme.fontFamily
            font.pixelSize: Theme.emptyTitleSize
            font.weight: Font.DemiBold
            color: AppPalette.primary
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: 18
            text: state.subtitle
            font.family: Theme.fontFamily
            font.pixelSize: Theme.calloutSize
            color: AppPalette.secondary
        }
        Button {
            id: addButton
            objectName: "addDownloadButton"
            visible: state.offersAdd
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            leftPadding: 7 + 14
            rightPadding: 7 + 14
            topPadding: 9
            bottomPadding: 9
            hoverEnabled: true
            Accessible.name: "Add a download"
            ToolTip.text: "Add a download (Ctrl+N)"
            ToolTip.visible: hovered
            ToolTip.delay: 700
            contentItem: RowLayout {
                spacing: Theme.iconSpacing
                Icon {
                    name: "plus"
                    color: "white"
                    implicitWidth: 14
                    implicitHeight: 14
                }
                Label {
                    text: "Add a download"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.bodySize
                    font.weight: Font.Medium
                    color: "white"
                }
            }
            background: Rectangle {
                radius: 8
                color: addButton.down ? Qt.darker(AppPalette.accent, 1.15) : AppPalette.accent
            }
            onClicked: view.addRequested()
        }
    }
}
