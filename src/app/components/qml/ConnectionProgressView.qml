// The grid of one HTTP download's connections: one cell per connection, in list order, with
// one column per connection up to 4 (more wrap into further rows). Give it a width.
//   required property var connections  the engine's QList<ConnectionProgress> as a QVariant
//   required property int status       the download's DownloadStatus::Value
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvella.Components

Item {
    id: view

    required property var connections
    required property int status

    readonly property int columnSpacing: 12
    readonly property int rowSpacing: 10
    readonly property int cellHeight: header.height + 6 + (cells.showsNote ? Math.max(6, note.height) : 6)

    implicitHeight: 3 + Math.max(0, grid.contentHeight - rowSpacing)

    ConnectionProgressModel {
        id: cells
        connections: view.connections
        status: view.status
    }

    // Measures one header line and one note line for the height of the cells.
    Text { id: header; visible: false; text: "C1"; font.family: Theme.monospacedFamily; font.pixelSize: Theme.captionSize }
    Text { id: note; visible: false; text: " "; font.family: Theme.fontFamily; font.pixelSize: Theme.captionSize }

    GridView {
        id: grid
        y: 3
        // Each cell carries the gap after it, so the grid reaches one gap beyond the view;
        // a hair less than an exact share keeps rounding from dropping a column.
        width: parent.width + view.columnSpacing
        height: contentHeight
        interactive: false
        model: cells
        cellWidth: (width - 0.01) / cells.columns
        cellHeight: view.cellHeight + view.rowSpacing

        delegate: Item {
            id: cell

            required property string label
            required property string valueText
            required property bool showsBar
            required property real fraction
            required property color tint
            required property string accessibleName
            required property string accessibleValue
            required property string helpText

            width: grid.cellWidth - view.columnSpacing
            height: view.cellHeight

            Accessible.role: Accessible.StaticText
            Accessible.name: accessibleName
            Accessible.description: accessibleValue
            ToolTip.text: helpText
            ToolTip.visible: hover.hovered
            ToolTip.delay: 700
            HoverHandler { id: hover }

            // Placed by hand rather than by layouts: a cell is drawn in every frame of a running
            // download, and each item costs the scene walk its time.
            Text {
                id: labelText
                text: cell.label
                color: cell.tint
                font.family: Theme.monospacedFamily
                font.pixelSize: Theme.captionSize
                font.weight: Font.DemiBold
                Accessible.ignored: true
            }
            Text {
                // On whole pixels from the right edge, where a layout would put it.
                x: Math.round(parent.width - Math.ceil(implicitWidth))
                text: cell.valueText
                color: AppPalette.secondary
                font.family: Theme.monospacedFamily
                font.pixelSize: Theme.captionSize
                font.weight: Font.Medium
                Accessible.ignored: true
            }
            TransferProgressBar {
                visible: cell.showsBar
                y: labelText.height + 6
                width: parent.width
                height: 6
                fraction: cell.fraction
                color: cell.tint
                animated: cells.animated
                divisions: 8
            }
            Text {
                visible: !cell.showsBar
                y: labelText.height + 6
                width: parent.width
                // Laid out only where it shows: a text is shaped even while hidden.
                text: cell.showsBar ? "" : cells.sizeUnknownNote
                color: AppPalette.secondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                elide: Text.ElideRight
                Accessible.ignored: true
            }
        }
    }
}
