pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Dashboard
import Orvella.Brand
import Orvella.Components

// The dashboard's sidebar: brand, the LIBRARY filters with their counts, the save location
// and the settings link.
Rectangle {
    id: sidebar

    required property LibrarySummary summary
    required property string filter
    signal filterChosen(string key)
    signal settingsRequested

    color: AppPalette.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        BrandView {
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 27
            Layout.bottomMargin: 34
        }

        Label {
            Layout.leftMargin: 23
            Layout.rightMargin: 23
            Layout.bottomMargin: 12
            text: "LIBRARY"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.footnoteSize
            font.weight: Font.DemiBold
            font.letterSpacing: 1.6
            color: AppPalette.secondary
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            spacing: 5

            Repeater {
                model: sidebar.summary.filters

                delegate: SidebarFilterRow {
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    key: modelData.key
                    title: modelData.title
                    symbol: modelData.symbol
                    count: sidebar.summary.counts[index]
                    selected: modelData.key === sidebar.filter
                    onClicked: sidebar.filterChosen(modelData.key)
                }
            }
        }

        Item {
            Layout.fillHeight: true
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 22
            spacing: 13

            SaveLocationButton {
                Layout.fillWidth: true
                path: sidebar.summary.saveFolderPath
                name: sidebar.summary.saveFolderName
                onClicked: sidebar.summary.openSaveFolder()
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: AppPalette.line
            }
            AbstractButton {
                id: settingsLink
                objectName: "settingsLink"
                hoverEnabled: true
                Accessible.name: "Settings"
                contentItem: RowLayout {
                    spacing: Theme.iconSpacing
                    Icon {
                        name: "gearshape"
                        color: AppPalette.secondary
                        implicitWidth: Theme.smallIconSize
                        implicitHeight: Theme.smallIconSize
                    }
                    Label {
                        text: "Settings"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.calloutSize
                        color: settingsLink.hovered ? AppPalette.primary : AppPalette.secondary
                    }
                }
                background: null
                onClicked: sidebar.settingsRequested()

                FocusMark {
                    control: settingsLink
                }
            }
        }
    }
}
