pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Components

// The result card of a direct file: its name and its size and host.
RowLayout {
    id: card

    required property string fileName
    required property string details

    spacing: 12

    Icon {
        name: "doc"
        color: AppPalette.accent
        Layout.preferredWidth: 22
        Layout.preferredHeight: 22
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 5

        Label {
            objectName: "fileCardName"
            Layout.fillWidth: true
            text: card.fileName
            font.weight: Font.DemiBold
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Label {
            objectName: "fileCardDetails"
            Layout.fillWidth: true
            text: card.details
            font.pixelSize: Theme.footnoteSize
            color: AppPalette.secondary
        }
    }
}
