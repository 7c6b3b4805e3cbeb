pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Components

// One LIBRARY filter: icon, title and count; the whole rounded rectangle is the click target.
AbstractButton {
    id: row

    required property string key
    required property string title
    required property string symbol
    required property int count
    required property bool selected

    objectName: "filter-" + key
    hoverEnabled: true
    padding: 0
    leftPadding: 12
    rightPadding: 12
    topPadding: 11
    bottomPadding: 11

    Accessible.name: title
    Accessible.description: count + ""

    readonly property color tint: selected ? AppPalette.accent : AppPalette.primary

    contentItem: RowLayout {
        spacing: 11

        Item {
            implicitWidth: 19
            implicitHeight: 15
            Icon {
                anchors.centerIn: parent
                width: 15
                height: 15
                name: row.symbol
                color: row.tint
            }
        }
        Label {
            Layout.fillWidth: true
            text: row.title
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            font.weight: row.selected ? Font.DemiBold : Font.Normal
            color: row.tint
        }
        Label {
            Layout.leftMargin: 4
            text: row.count
            font.family: Theme.monospacedFamily
            font.pixelSize: Theme.subheadlineSize
            font.weight: Font.Medium
            color: row.selected ? AppPalette.accent : AppPalette.secondary
        }
    }
    background: Rectangle {
        radius: 9
        color: row.selected ? Qt.rgba(AppPalette.accent.r, AppPalette.accent.g, AppPalette.accent.b, 0.1)
                            : row.hovered ? AppPalette.line : "transparent"
    }

    FocusMark {
        control: row
        radius: 12
    }
}
