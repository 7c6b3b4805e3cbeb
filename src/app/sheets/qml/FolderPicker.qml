pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Dialogs
import Orvella.Sheets

// What "Choose…" opens: the desktop's own folder dialog where it has one, else ours, which can
// make a folder too. Either starts in `currentFolder` and hands the folder chosen to `accepted`.
// The picker takes no room where it stands; its dialogs show over the window.
Item {
    id: picker

    property url currentFolder
    readonly property bool opened: nativeDialog.visible || browser.visible
    signal accepted(url folder)

    function open() {
        if (FolderChooser.nativeDialog)
            nativeDialog.open();
        else
            browser.show(FolderChooser.nearestExistingFolder(picker.currentFolder));
    }

    function close() {
        nativeDialog.close();
        browser.close();
    }

    visible: false

    FolderDialog {
        id: nativeDialog
        title: "Choose a download folder"
        currentFolder: picker.currentFolder
        onAccepted: picker.accepted(selectedFolder)
    }
    FolderBrowser {
        id: browser
        onChosen: folder => picker.accepted(folder)
    }
}
