import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Components

// The filter's title, the activity subtitle and the search field.
RowLayout {
    id: header

    required property string title
    required property string subtitle
    required property string search
    signal searchEdited(string text)

    ColumnLayout {
        spacing: 7

        Label {
            objectName: "headerTitle"
            text: header.title
            font.family: Theme.fontFamily
            font.pixelSize: 28
            font.weight: Font.Bold
            color: AppPalette.primary
        }
        Label {
            text: header.subtitle
            font.family: Theme.fontFamily
            font.pixelSize: 12
            color: AppPalette.secondary
        }
    }
    Item {
        Layout.fillWidth: true
    }
    Rectangle {
        implicitWidth: 190
        implicitHeight: searchRow.implicitHeight + 20
        radius: 9
        color: AppPalette.surface
        border.width: 1
        border.color: AppPalette.line

        RowLayout {
            id: searchRow
            anchors.fill: parent
            anchors.margins: 10
            spacing: 7

            Icon {
                name: "magnifyingglass"
                color: AppPalette.tertiary
                implicitWidth: 12
                implicitHeight: 12
            }
            TextField {
                id: field
                objectName: "searchField"
                Layout.fillWidth: true
                padding: 0
                background: null
                placeholderText: "Search downloads"
                placeholderTextColor: AppPalette.tertiary
                color: AppPalette.primary
                font.family: Theme.fontFamily
                font.pixelSize: 12
                text: header.search
                Accessible.name: "Search downloads"
                onTextEdited: header.searchEdited(text)
                Keys.onEscapePressed: header.searchEdited("")
            }
            AbstractButton {
                objectName: "clearSearch"
                visible: header.search.length > 0
                padding: 0
                implicitWidth: 12
                implicitHeight: 12
                Accessible.name: "Clear search"
                contentItem: Icon {
                    name: "xmark.circle.fill"
                    color: AppPalette.secondary
                }
                background: null
                onClicked: header.searchEdited("")
            }
        }
    }
}
