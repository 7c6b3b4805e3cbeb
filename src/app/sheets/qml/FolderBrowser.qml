pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.folderlistmodel
import Orvella.Components
import Orvella.Sheets

// Our folder dialog, for desktops that bring none of their own: it walks the folders from the
// one it opens in, makes new ones, and hands over the folder it shows.
Dialog {
    id: dialog

    /// The folder shown, and the one "Choose" hands over.
    property url folder
    property string failure
    signal chosen(url folder)

    function show(start) {
        dialog.folder = start;
        dialog.finishNaming();
        dialog.open();
    }

    function openFolder(folder) {
        dialog.folder = folder;
        dialog.failure = "";
        list.currentIndex = 0;
    }

    function finishNaming() {
        nameField.text = "";
        naming.visible = false;
        dialog.failure = "";
    }

    function createFolder() {
        dialog.failure = FolderChooser.createFolder(dialog.folder, nameField.text);
        if (dialog.failure !== "")
            return;
        const made = FolderChooser.childFolder(dialog.folder, nameField.text);
        dialog.finishNaming();
        dialog.openFolder(made);
    }

    function choose() {
        dialog.chosen(dialog.folder);
        dialog.close();
    }

    objectName: "folderBrowser"
    title: "Choose a download folder"
    // Over the whole window, whatever the picker stands in.
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? Math.min(460, parent.width - 32) : 460
    height: parent ? Math.min(440, parent.height - 32) : 440
    modal: true
    focus: true
    topPadding: 14
    bottomPadding: 20
    palette.windowText: AppPalette.primary
    palette.text: AppPalette.primary
    palette.buttonText: AppPalette.primary
    palette.base: AppPalette.surface
    palette.button: AppPalette.surface
    palette.highlight: AppPalette.accent

    onOpened: list.forceActiveFocus()

    // Return chooses the folder shown, except in the folder list, where it opens the marked
    // folder, and while a new folder is named. On a button, Return presses that button.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: dialog.opened && !nameField.activeFocus && !list.activeFocus
        onActivated: dialog.choose()
    }

    FolderListModel {
        id: folders
        folder: dialog.folder
        showFiles: false
        showDotAndDotDot: false
        sortCaseSensitive: false
    }

    // Content rather than the content item: ids inside the content item would make that
    // deferred property immediate.
    ColumnLayout {
        anchors.fill: parent
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            IconButton {
                id: upButton
                objectName: "folderUpButton"
                title: "Enclosing folder"
                symbol: "arrow.up"
                enabled: FolderChooser.path(dialog.folder) !== "/"
                onClicked: dialog.openFolder(FolderChooser.enclosingFolder(dialog.folder))
            }
            Label {
                objectName: "folderPath"
                Layout.fillWidth: true
                text: FolderChooser.path(dialog.folder)
                color: AppPalette.secondary
                elide: Text.ElideMiddle
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 8
            color: AppPalette.surface
            border.color: AppPalette.line
            clip: true

            ListView {
                id: list
                objectName: "folderList"
                anchors.fill: parent
                anchors.margins: 1
                model: folders
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                // The arrows mark a folder, Return opens it and Backspace goes up to the enclosing one.
                activeFocusOnTab: true
                keyNavigationEnabled: true
                highlightMoveDuration: 0
                Accessible.role: Accessible.List
                Accessible.name: "Folders"
                Keys.onReturnPressed: list.openCurrent()
                Keys.onEnterPressed: list.openCurrent()
                Keys.onPressed: event => {
                    if (event.key !== Qt.Key_Backspace || !upButton.enabled)
                        return;
                    upButton.clicked();
                    event.accepted = true;
                }

                function openCurrent() {
                    if (currentItem)
                        dialog.openFolder((currentItem as FolderEntry).fileUrl);
                }

                delegate: FolderEntry {
                    id: entry

                    required property string fileName

                    objectName: "folder-" + fileName
                    width: ListView.view.width
                    height: 30
                    leftPadding: 10
                    hoverEnabled: true
                    focusPolicy: Qt.NoFocus
                    onClicked: dialog.openFolder(entry.fileUrl)
                    Accessible.role: Accessible.ListItem
                    Accessible.name: fileName
                    Accessible.selected: ListView.isCurrentItem

                    contentItem: RowLayout {
                        spacing: 8

                        Icon {
                            name: "folder"
                            color: AppPalette.accent
                            Layout.preferredWidth: 14
                            Layout.preferredHeight: 14
                        }
                        Text {
                            Layout.fillWidth: true
                            text: entry.fileName
                            color: AppPalette.primary
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            elide: Text.ElideRight
                        }
                    }
                    background: Rectangle {
                        color: entry.hovered || (entry.ListView.isCurrentItem && list.activeFocus)
                               ? Qt.rgba(AppPalette.accent.r, AppPalette.accent.g, AppPalette.accent.b, 0.1)
                               : "transparent"
                        border.width: entry.ListView.isCurrentItem && list.activeFocus ? 2 : 0
                        border.color: AppPalette.accent
                    }
                }
            }
        }

        RowLayout {
            id: naming
            objectName: "newFolderRow"
            Layout.fillWidth: true
            visible: false
            spacing: 8

            TextField {
                id: nameField
                objectName: "newFolderName"
                Layout.fillWidth: true
                placeholderText: "Folder name"
                onAccepted: dialog.createFolder()
                Accessible.name: "Folder name"
            }
            SheetButton {
                objectName: "createFolderButton"
                text: "Create"
                onClicked: dialog.createFolder()
            }
        }
        Label {
            objectName: "newFolderFailure"
            Layout.fillWidth: true
            visible: dialog.failure !== ""
            text: dialog.failure
            color: AppPalette.red
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            SheetButton {
                objectName: "newFolderButton"
                text: "New Folder"
                onClicked: {
                    naming.visible = true;
                    nameField.forceActiveFocus();
                }
            }
            Item {
                Layout.fillWidth: true
            }
            SheetButton {
                objectName: "folderCancelButton"
                text: "Cancel"
                onClicked: dialog.close()
            }
            SheetButton {
                objectName: "folderChooseButton"
                prominent: true
                text: "Choose"
                onClicked: dialog.choose()
            }
        }
    }
}
