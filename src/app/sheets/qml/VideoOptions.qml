pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Components
import Orvella.Sheets

// The result card of a video: its picture, title and details, and the output and quality
// choices.
ColumnLayout {
    id: options

    required property AddDownloadModel model

    spacing: 14

    RowLayout {
        Layout.fillWidth: true

        Label {
            text: "Choose video quality"
            font.pixelSize: Theme.cardTitleSize
            font.weight: Font.DemiBold
        }
        Item { Layout.fillWidth: true }
        Label {
            objectName: "platformName"
            text: options.model.platformName
            font.pixelSize: Theme.footnoteSize
            font.weight: Font.Medium
            color: AppPalette.accent
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        Item {
            Layout.preferredWidth: 112
            Layout.preferredHeight: 63
            Layout.alignment: Qt.AlignTop

            // Loaded in the background; the canvas draws it scaled to fill, with rounded corners.
            Image {
                id: thumbnail
                objectName: "thumbnail"
                source: options.model.thumbnail
                asynchronous: true
                visible: false
                onStatusChanged: picture.requestPaint()
            }
            Canvas {
                id: picture
                anchors.fill: parent
                visible: thumbnail.status === Image.Ready
                onPaint: {
                    const context = getContext("2d");
                    context.reset();
                    if (thumbnail.status !== Image.Ready)
                        return;
                    const radius = 7;
                    context.beginPath();
                    context.roundedRect(0, 0, width, height, radius, radius);
                    context.clip();
                    const source = thumbnail.sourceSize;
                    const scale = Math.max(width / source.width, height / source.height);
                    const cropWidth = width / scale;
                    const cropHeight = height / scale;
                    context.drawImage(thumbnail, (source.width - cropWidth) / 2, (source.height - cropHeight) / 2,
                                      cropWidth, cropHeight, 0, 0, width, height);
                }
            }
            Icon {
                objectName: "thumbnailStandIn"
                anchors.centerIn: parent
                width: 34
                height: 34
                name: "play.rectangle"
                color: AppPalette.accent
                visible: thumbnail.status !== Image.Ready
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 6

            Label {
                objectName: "videoTitle"
                Layout.fillWidth: true
                text: options.model.videoTitle
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Label {
                objectName: "videoDetails"
                Layout.fillWidth: true
                text: options.model.videoDetails
                font.pixelSize: Theme.footnoteSize
                color: AppPalette.secondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
    RowLayout {
        spacing: 16

        Label { text: "Save as" }
        SheetPicker {
            objectName: "outputPicker"
            model: options.model.outputTitles
            currentIndex: options.model.outputIndex
            onActivated: index => options.model.outputIndex = index
            implicitWidth: 160
            Accessible.name: "Save as"
        }
        Label {
            visible: options.model.showsQuality
            text: "Quality"
        }
        SheetPicker {
            objectName: "qualityPicker"
            visible: options.model.showsQuality
            model: options.model.qualities
            textRole: "title"
            valueRole: "id"
            currentIndex: options.model.qualityIndex
            onActivated: index => options.model.quality = currentValue
            implicitWidth: 170
            Accessible.name: "Quality"
        }
    }
}
