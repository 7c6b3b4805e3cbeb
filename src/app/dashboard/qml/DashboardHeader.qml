pragma ComponentBehavior: Bound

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
        spacing: Theme.titleSpacing

        Label {
            objectName: "headerTitle"
            text: header.title
            font.family: Theme.fontFamily
            font.pixelSize: Theme.largeTitleSize
            font.weight: Font.Bold
            color: AppPalette.primary
        }
        Label {
            text: header.subtitle
            font.family: Theme.fontFamily
            font.pixelSize: Theme.calloutSize
            color: AppPalette.secondary
        }
    }
    Item {
        Layout.fillWidth: true
    }
    Rectangle {
        implicitWidth: 190
        implicitHeight: searchRow.implicitHeight + 2 * Theme.fieldPadding
        radius: 9
        color: AppPalette.surface
        border.width: 1
        border.color: AppPalette.line

        RowLayout {
            id: searchRow
            anchors.fill: parent
            anchors.margins: Theme.fieldPadding
            spacing: 7

            Icon {
                name: "magnifyingglass"
                color: AppPalette.tertiary
                implicitWidth: Theme.smallIconSize
                implicitHeight: Theme.smallIconSize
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
                font.pixelSize: Theme.calloutSize
                text: header.search
                Accessible.name: "Search downloads"
                onTextEdited: header.searchEdited(text)
                Keys.onEscapePressed: header.searchEdited("")
            }
            AbstractButton {
                id: clearSearch
                objectName: "clearSearch"
                visible: header.search.length > 0
                padding: 0
                implicitWidth: Theme.smallIconSize
                implicitHeight: Theme.smallIconSize
                Accessible.name: "Clear search"
                contentItem: Icon {
                    name: "xmark.circle.fill"
                    color: AppPalette.secondary
                }
                background: null
                onClicked: header.searchEdited("")

                FocusMark {
                    control: clearSearch
                    radius: height
                }
            }
        }
    }
}
