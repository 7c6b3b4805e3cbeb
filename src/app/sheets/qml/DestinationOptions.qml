pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Components
import Orvella.Sheets

// The file name, the target folder of this download and whether it starts at once.
ColumnLayout {
    id: destination

    required property AddDownloadModel model
    signal confirmed

    spacing: 14

    ColumnLayout {
        Layout.fillWidth: true
        spacing: Theme.labelSpacing

        Label {
            text: "File name"
            font.weight: Font.Medium
        }
        TextField {
            objectName: "filenameField"
            Layout.fillWidth: true
            placeholderText: "Use the suggested name"
            text: destination.model.filename
            onTextEdited: destination.model.filename = text
            onAccepted: destination.confirmed()
            Accessible.name: "File name"
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: Theme.labelSpacing

        Label {
            text: "Save to"
            font.weight: Font.Medium
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: folderRow.implicitHeight + 2 * Theme.fieldPadding
            radius: Theme.fieldRadius
            color: AppPalette.surface

            RowLayout {
                id: folderRow
                anchors.fill: parent
                anchors.margins: Theme.fieldPadding
                spacing: 9

                Icon {
                    name: "folder"
                    color: AppPalette.accent
                    Layout.preferredWidth: Theme.iconSize
                    Layout.preferredHeight: Theme.iconSize
                }
                Label {
                    objectName: "directoryPath"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 40
                    Layout.rightMargin: 5
                    text: destination.model.directoryPath
                    color: AppPalette.secondary
                    elide: Text.ElideMiddle
                }
                SheetButton {
                    objectName: "sheetChooseButton"
                    text: "Choose…"
                    onClicked: folderDialog.open()
                }
            }
        }
    }
    SheetCheckBox {
        objectName: "startToggle"
        text: "Start downloading immediately"
        checked: destination.model.start
        onToggled: destination.model.start = checked
        padding: 0
    }

    FolderPicker {
        id: folderDialog
        objectName: "sheetFolderDialog"
        currentFolder: destination.model.directory
        onAccepted: folder => destination.model.directory = folder
    }
}
