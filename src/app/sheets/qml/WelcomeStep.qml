pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Components

// One step of the welcome sheet: a symbol, a title and a detail that wraps as it needs.
RowLayout {
    id: step

    required property string symbol
    required property string title
    property string detail
    /// The detail's line limit; it wraps freely unless set.
    property int detailLines: 1000
    default property alias trailing: extra.data

    Layout.fillWidth: true
    spacing: 14

    Item {
        Layout.preferredWidth: 28
        Layout.preferredHeight: 22
        Layout.alignment: Qt.AlignTop

        Icon {
            anchors.centerIn: parent
            width: 20
            height: 20
            name: step.symbol
            color: AppPalette.accent
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: 5

        Label {
            text: step.title
            font.weight: Font.DemiBold
        }
        Label {
            objectName: step.objectName + "Detail"
            Layout.fillWidth: true
            text: step.detail
            font.pixelSize: Theme.calloutSize
            color: AppPalette.secondary
            wrapMode: Text.Wrap
            maximumLineCount: step.detailLines
            elide: Text.ElideRight
        }
    }
    RowLayout {
        id: extra
        Layout.alignment: Qt.AlignTop
    }
}
