pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Components

// One metric: caption and symbol, the large figure, and its line (with the slot strip on
// the slots card).
Rectangle {
    id: card

    required property string title
    required property string value
    required property string symbol
    required property string caption
    property bool showsSlots: false
    property var slotItems
    property int slotCount: 0

    implicitHeight: column.implicitHeight + 36
    radius: 12
    color: AppPalette.surface
    border.width: 1
    border.color: AppPalette.line

    Accessible.role: Accessible.StaticText
    Accessible.name: title + " " + value + ", " + caption

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 18
        spacing: 13

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: card.title
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                font.weight: Font.DemiBold
                font.letterSpacing: 1.1
                color: AppPalette.secondary
            }
            Icon {
                name: card.symbol
                color: AppPalette.accent
                implicitWidth: Theme.smallIconSize
                implicitHeight: Theme.smallIconSize
            }
        }
        Label {
            Layout.fillWidth: true
            text: card.value
            font.family: Theme.figuresFamily
            font.pixelSize: Theme.metricSize
            font.weight: Font.DemiBold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Theme.metricMinimumSize
            maximumLineCount: 1
            color: AppPalette.primary
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 9

            DownloadSlotStrip {
                visible: card.showsSlots
                Layout.preferredWidth: 95
                Layout.maximumWidth: 95
                items: card.slotItems
                capacity: card.slotCount
            }
            Label {
                Layout.fillWidth: true
                text: card.caption
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pixelSize: Theme.footnoteSize
                color: AppPalette.secondary
            }
        }
    }
}
