import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Components
// QtQuick has a Palette type of its own; the qualifier picks the application's.
import Orvella.Components as Ui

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

    readonly property color tint: selected ? Ui.Palette.accent : Ui.Palette.primary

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
            font.pixelSize: 13
            font.weight: row.selected ? Font.DemiBold : Font.Normal
            color: row.tint
        }
        Label {
            Layout.leftMargin: 4
            text: row.count
            font.family: Theme.monospacedFamily
            font.pixelSize: 11
            font.weight: Font.Medium
            color: row.selected ? Ui.Palette.accent : Ui.Palette.secondary
        }
    }
    background: Rectangle {
        radius: 9
        color: row.selected ? Qt.rgba(Ui.Palette.accent.r, Ui.Palette.accent.g, Ui.Palette.accent.b, 0.1)
                            : row.hovered ? Ui.Palette.line : "transparent"
    }
}
