pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Components
import Orvella.Updates

// The updater's word after a check: what it found, with a link to a newer release's page.
// It opens by itself when the updater reports a check started from its window (`origin`).
// The feed's texts are shown as they are, never as markup.
Dialog {
    id: dialog

    property string message
    /// The release page's address; empty when none is offered.
    property string page
    /// The window this dialog reports to: empty for the main window.
    property string origin

    objectName: "updateReport"
    anchors.centerIn: Overlay.overlay
    width: 380
    modal: true
    focus: true
    padding: Theme.dialogPadding
    palette.windowText: AppPalette.primary
    palette.text: AppPalette.primary

    Connections {
        target: UpdateManager

        function onReported(title, message, page, origin) {
            if (origin !== dialog.origin)
                return;
            dialog.title = title;
            dialog.message = message;
            dialog.page = page;
            dialog.open();
        }
    }

    header: Label {
        text: dialog.title
        textFormat: Text.PlainText
        font.pixelSize: Theme.dialogTitleSize
        font.weight: Font.DemiBold
        padding: Theme.dialogPadding
    palette.windowText: AppPalette.primary
    palette.text: AppPalette.primary
        bottomPadding: 0
        wrapMode: Text.Wrap
    }
    contentItem: ColumnLayout {
        spacing: 14

        Label {
            objectName: "updateMessage"
            Layout.fillWidth: true
            text: dialog.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true

            Item { Layout.fillWidth: true }
            SheetButton {
                objectName: "viewReleaseButton"
                visible: dialog.page !== ""
                text: "View Release"
                onClicked: {
                    Qt.openUrlExternally(dialog.page);
                    dialog.close();
                }
            }
            SheetButton {
                prominent: true
                // The default button: Return and Space press it when the dialog opens.
                focus: true
                text: "OK"
                onClicked: dialog.close()
            }
        }
    }
    background: Rectangle {
        radius: Theme.dialogRadius
        color: AppPalette.background
        border.color: AppPalette.line
    }
}
