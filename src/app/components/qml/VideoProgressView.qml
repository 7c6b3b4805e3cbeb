// One column per stream of a video download (video, audio), side by side, 16 apart.
//   required property var progress  the item's VideoProgress as a QVariant
//   required property int status    the download's DownloadStatus::Value
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Components

RowLayout {
    id: view

    required property var progress
    required property int status

    spacing: 16

    Repeater {
        model: VideoStreamModel {
            id: streams
            progress: view.progress
            status: view.status
        }

        delegate: ColumnLayout {
            id: column

            required property string title
            required property string symbol
            required property string percentText
            required property bool showsBar
            required property real fraction
            required property color tint
            required property string fragmentText
            required property string accessibleValue
            required property string helpText

            spacing: 6
            // Equal preferred widths make the columns share the row equally.
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop

            Accessible.role: Accessible.StaticText
            Accessible.name: title
            Accessible.description: accessibleValue
            ToolTip.text: helpText
            ToolTip.visible: hover.hovered
            ToolTip.delay: 700
            HoverHandler { id: hover }

            RowLayout {
                spacing: 4
                Layout.fillWidth: true
                Icon {
                    name: column.symbol
                    color: AppPalette.primary
                    Layout.preferredWidth: 10
                    Layout.preferredHeight: 10
                }
                Text {
                    text: column.title
                    color: AppPalette.primary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.captionSize
                    font.weight: Font.Medium
                    Accessible.ignored: true
                }
                Item { Layout.fillWidth: true }
                Text {
                    text: column.percentText
                    color: AppPalette.primary
                    font.family: Theme.figuresFamily
                    font.pixelSize: Theme.captionSize
                    font.weight: Font.Medium
                    Accessible.ignored: true
                }
            }
            TransferProgressBar {
                visible: column.showsBar
                Layout.fillWidth: true
                Layout.preferredHeight: 6
                fraction: column.fraction
                color: column.tint
                animated: streams.animated
                divisions: 8
            }
            Text {
                visible: !column.showsBar
                text: streams.sizeUnknownNote
                color: AppPalette.secondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                Accessible.ignored: true
            }
            Text {
                visible: column.fragmentText.length > 0
                text: column.fragmentText
                color: AppPalette.secondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                Accessible.ignored: true
            }
        }
    }
}
