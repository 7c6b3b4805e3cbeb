import QtQuick
import QtQuick.Layouts
import Orvella.Components

// Every shared component with sample records, for looking at them light and dark.
Rectangle {
    id: gallery

    required property var threeConnections
    required property var eightConnections
    required property var unknownConnections
    required property var slotItems
    required property var oneSlotItem
    required property var videoProgress
    required property var audioOnlyProgress
    required property var symbols

    width: 720
    height: column.implicitHeight + 48
    color: AppPalette.background

    component Caption: Text {
        color: AppPalette.secondary
        font.family: Theme.fontFamily
        font.pixelSize: 10
        font.weight: Font.DemiBold
        font.letterSpacing: 1.1
    }

    component Card: Rectangle {
        default property alias content: inner.data
        Layout.fillWidth: true
        implicitHeight: inner.implicitHeight + 36
        radius: 12
        color: AppPalette.surface
        border.color: AppPalette.line
        border.width: 1
        ColumnLayout {
            id: inner
            x: 18
            y: 18
            width: parent.width - 36
            spacing: 12
        }
    }

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: gallery.width - 48
        spacing: 14

        Card {
            Caption { text: "ICONS AND ICON BUTTONS" }
            Flow {
                Layout.fillWidth: true
                spacing: 6
                Repeater {
                    model: gallery.symbols
                    IconButton {
                        required property string modelData
                        title: modelData
                        symbol: modelData
                        color: AppPalette.secondary
                    }
                }
            }
            RowLayout {
                spacing: 14
                Icon { name: "arrow.down.circle"; color: AppPalette.accent; Layout.preferredWidth: 32; Layout.preferredHeight: 32 }
                Icon { name: "tray.full"; color: AppPalette.accent; Layout.preferredWidth: 22; Layout.preferredHeight: 22 }
                Icon { name: "exclamationmark.circle"; color: AppPalette.red; Layout.preferredWidth: 16; Layout.preferredHeight: 16 }
                Text {
                    text: Display.speed(2400000) + " · " + Display.remaining(1000000000, 400000000, 2400000)
                          + " · " + Display.byteCount(1234567890)
                    color: AppPalette.primary
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                }
            }
        }

        Card {
            Caption { text: "TRANSFER PROGRESS BAR" }
            Repeater {
                model: [
                    { fraction: 0.0, tint: AppPalette.secondary, divisions: 1, height: 4 },
                    { fraction: 0.37, tint: AppPalette.accent, divisions: 1, height: 4 },
                    { fraction: 0.62, tint: AppPalette.orange, divisions: 8, height: 6 },
                    { fraction: 0.85, tint: AppPalette.red, divisions: 8, height: 6 },
                    { fraction: 1.7, tint: AppPalette.accent, divisions: 8, height: 6 }
                ]
                TransferProgressBar {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredHeight: modelData.height
                    fraction: modelData.fraction
                    color: modelData.tint
                    animated: false
                    divisions: modelData.divisions
                }
            }
        }

        Card {
            Caption { text: "CONNECTIONS · DOWNLOADING, PAUSED, SIZE UNKNOWN, COMPLETED" }
            ConnectionProgressView { Layout.fillWidth: true; connections: gallery.threeConnections; status: 2 }
            ConnectionProgressView { Layout.fillWidth: true; connections: gallery.eightConnections; status: 4 }
            ConnectionProgressView { Layout.fillWidth: true; connections: gallery.unknownConnections; status: 2 }
            ConnectionProgressView { Layout.fillWidth: true; connections: gallery.eightConnections; status: 5 }
        }

        Card {
            Caption { text: "DOWNLOAD SLOTS · 3 SLOTS, 1 ITEM · 2 SLOTS, 3 ITEMS" }
            RowLayout {
                spacing: 9
                DownloadSlotStrip { Layout.maximumWidth: 95; Layout.preferredWidth: 95; items: gallery.oneSlotItem; capacity: 3 }
                Caption { text: "0 queued" }
            }
            RowLayout {
                spacing: 9
                DownloadSlotStrip { Layout.maximumWidth: 95; Layout.preferredWidth: 95; items: gallery.slotItems; capacity: 2 }
                Caption { text: "2 queued" }
            }
        }

        Card {
            Caption { text: "VIDEO · DOWNLOADING, FAILED, COMPLETED" }
            VideoProgressView { Layout.fillWidth: true; progress: gallery.videoProgress; status: 2 }
            VideoProgressView { Layout.fillWidth: true; progress: gallery.audioOnlyProgress; status: 6 }
            VideoProgressView { Layout.fillWidth: true; progress: gallery.videoProgress; status: 5 }
        }
    }
}
