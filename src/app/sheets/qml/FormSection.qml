pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Components

// One group of the settings form: an optional header over a rounded box of rows.
ColumnLayout {
    id: section

    property string title
    default property alias rows: box.data

    spacing: 6

    Label {
        visible: section.title !== ""
        text: section.title
        font.pixelSize: Theme.calloutSize
        font.weight: Font.DemiBold
        Layout.leftMargin: 4
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: box.implicitHeight + 20
        radius: 9
        color: AppPalette.surface
        border.color: AppPalette.line

        ColumnLayout {
            id: box
            anchors.fill: parent
            anchors.margins: 10
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 8
        }
    }
}
