pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Shell
import Orvella.Brand
import Orvella.Components
import Orvella.Sheets

// The first-run sheet. Only its Continue button (or Return) closes it, and not while the
// application runs from an installer medium.
SheetPopup {
    id: sheet

    required property DownloadManager manager
    required property AppShell shell
    readonly property bool onInstaller: shell.onInstaller

    objectName: "welcomeSheet"
    title: "Welcome to Orvella"
    width: 590
    padding: 36
    // Reopened from Help it is a reminder, which Escape closes; on a first start only Continue does.
    readonly property bool reopened: shell.welcomeCompleted
    closePolicy: reopened ? Popup.CloseOnEscape : Popup.NoAutoClose
    onClosed: {
        if (reopened)
            shell.showWelcome = false
    }
    font.pixelSize: Theme.bodySize

    function chooseFolder(folder) {
        settings.directory = folder;
    }

    function finish() {
        if (!sheet.onInstaller)
            sheet.shell.finishWelcome();
    }

    SettingsEditor {
        id: settings
        manager: sheet.manager
    }

    // Return finishes the welcome as soon as the sheet shows, wherever the focus is but on a
    // button, which Return presses.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.opened
        onActivated: sheet.finish()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 24

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 106
            implicitHeight: 106
            radius: 25
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.lighter(AppPalette.accent, 1.25) }
                GradientStop { position: 1; color: AppPalette.accent }
            }

            OrvellaSymbol {
                anchors.centerIn: parent
                width: 58
                height: 64
                detailed: true
                color: "white"
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 9

            Label {
                Layout.alignment: Qt.AlignHCenter
                text: sheet.title
                font.pixelSize: Theme.welcomeTitleSize
                font.weight: Font.Bold
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "Your downloads, ready when you are."
                color: AppPalette.secondary
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: steps.implicitHeight + 48
            radius: 18
            color: Qt.rgba(AppPalette.primary.r, AppPalette.primary.g, AppPalette.primary.b, 0.05)

            ColumnLayout {
                id: steps
                anchors.fill: parent
                anchors.margins: 24
                spacing: 20

                WelcomeStep {
                    objectName: "installerHint"
                    visible: sheet.onInstaller
                    symbol: "externaldrive"
                    title: "Drag Orvella into Applications, then open it from there."
                }
                SheetButton {
                    objectName: "openApplicationsButton"
                    visible: sheet.onInstaller
                    text: "Open Applications"
                    onClicked: sheet.shell.openApplicationsFolder()
                }
                WelcomeStep {
                    objectName: "folderStep"
                    symbol: "folder"
                    title: "Choose where downloads go"
                    detail: settings.directoryPath
                    detailLines: 2

                    SheetButton {
                        objectName: "welcomeChooseButton"
                        text: "Choose…"
                        onClicked: folderDialog.open()
                    }
                }
                WelcomeStep {
                    symbol: "link"
                    title: "Paste a link to begin"
                    detail: "We detect the download type and show quality options for supported videos."
                }
                WelcomeStep {
                    symbol: "arrow.down.circle"
                    title: "Video tools included"
                    detail: "Everything needed to save supported videos and audio is built in."
                }
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 10

            SheetButton {
                objectName: "continueButton"
                Layout.alignment: Qt.AlignHCenter
                prominent: true
                implicitHeight: 34
                leftPadding: 22
                rightPadding: 22
                font.pixelSize: Theme.bodySize
                text: "Continue to Orvella"
                enabled: !sheet.onInstaller
                onClicked: sheet.finish()
            }
            SupportLink {
                Layout.alignment: Qt.AlignHCenter
                font.pixelSize: Theme.calloutSize
                onClicked: sheet.shell.openSupport()
            }
        }

        // Inside the layout, which passes over it: a second item beside the layout would leave
        // the sheet's pane without the one child it takes its size from.
        FolderPicker {
            id: folderDialog
            objectName: "welcomeFolderDialog"
            currentFolder: settings.directory
            onAccepted: folder => sheet.chooseFolder(folder)
        }
    }
}
