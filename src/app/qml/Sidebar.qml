import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.App
import Orvella.Components
// QtQuick has a Palette type of its own; the qualifier picks the application's.
import Orvella.Components as Ui

// The dashboard's sidebar: brand, the LIBRARY filters with their counts, the save location
// and the settings link.
Rectangle {
    id: sidebar

    required property LibrarySummary summary
    required property string filter
    signal filterChosen(string key)
    signal settingsRequested

    color: Ui.Palette.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // BRAND: the lockup goes here.
        Item {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 27
            Layout.bottomMargin: 34
            implicitHeight: 42
        }

        Label {
            Layout.leftMargin: 23
            Layout.rightMargin: 23
            Layout.bottomMargin: 12
            text: "LIBRARY"
            font.family: Theme.fontFamily
            font.pixelSize: 10
            font.weight: Font.DemiBold
            font.letterSpacing: 1.6
            color: Ui.Palette.secondary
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
                    Layout.fillWidth: true
                    key: modelData.key
                    title: modelData.title
                    symbol: modelData.symbol
                    count: modelData.count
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
                color: Ui.Palette.line
            }
            AbstractButton {
                id: settingsLink
                objectName: "settingsLink"
                hoverEnabled: true
                Accessible.name: "Settings"
                contentItem: RowLayout {
                    spacing: 6
                    Icon {
                        name: "gearshape"
                        color: Ui.Palette.secondary
                        implicitWidth: 12
                        implicitHeight: 12
                    }
                    Label {
                        text: "Settings"
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        color: settingsLink.hovered ? Ui.Palette.primary : Ui.Palette.secondary
                    }
                }
                background: null
                onClicked: sidebar.settingsRequested()
            }
        }
    }
}
