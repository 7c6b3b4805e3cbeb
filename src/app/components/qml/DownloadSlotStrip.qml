// One bar per download slot: max(capacity, number of items) bars in a row, 5 apart, 6 high,
// sharing the width the caller gives it.
//   required property var items    the occupying downloads, QList<DownloadItem> as a QVariant
//   required property int capacity the number of slots
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Components

RowLayout {
    id: strip

    required property var items
    required property int capacity

    spacing: 5

    Repeater {
        model: DownloadSlotModel {
            items: strip.items
            capacity: strip.capacity
        }

        delegate: Item {
            id: slot

            required property real fraction
            required property color tint
            required property bool animated
            required property string accessibleName
            required property string accessibleValue
            required property string helpText

            Layout.fillWidth: true
            Layout.preferredHeight: 6
            Layout.alignment: Qt.AlignVCenter

            // The bar hides itself from accessibility; the slot is one element.
            Accessible.role: Accessible.ProgressBar
            Accessible.name: accessibleName
            Accessible.description: accessibleValue
            ToolTip.text: helpText
            ToolTip.visible: hover.hovered
            ToolTip.delay: 700
            HoverHandler { id: hover }

            TransferProgressBar {
                anchors.fill: parent
                fraction: slot.fraction
                color: slot.tint
                animated: slot.animated
                divisions: 1
            }
        }
    }
}
