pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Orvella.Shell
import Orvella.Components
import Orvella.Sheets
import Orvella.Updates

// The settings window: the engine's settings, the video helpers, recovery, the version and updates.
Window {
    id: window

    required property DownloadManager manager
    required property AppShell shell

    objectName: "preferencesWindow"
    title: "Settings"
    width: 560
    // Its whole form where the screen has room, else what fits: the form scrolls.
    height: Math.min(660, Screen.desktopAvailableHeight > 0 ? Screen.desktopAvailableHeight - 40 : 660)
    minimumWidth: 560
    maximumWidth: 560
    minimumHeight: 320
    maximumHeight: 660
    color: AppPalette.background

    Shortcut {
        sequences: ["Escape", "Ctrl+W"]
        onActivated: window.close()
    }

    SettingsEditor {
        id: settings
        objectName: "settingsEditor"
        manager: window.manager
    }
    PreferencesModel {
        id: tools
        objectName: "preferencesModel"
    }

    // Without an engine the window stays empty. The form scrolls when it is taller than the
    // window, so no section is ever cut off.
    ScrollView {
        objectName: "settingsScroller"
        anchors.fill: parent
        visible: !!window.manager
        padding: 0
        contentWidth: availableWidth
        contentHeight: form.implicitHeight + 32
        palette.window: AppPalette.background
        palette.windowText: AppPalette.primary
        palette.text: AppPalette.primary
        palette.buttonText: AppPalette.primary
        palette.base: AppPalette.surface
        palette.button: AppPalette.surface
        palette.highlight: AppPalette.accent
        palette.mid: AppPalette.tertiary
        palette.dark: AppPalette.tertiary
        background: Rectangle {
            color: AppPalette.background
        }

        ColumnLayout {
            id: form
            x: 20
            y: 16
            width: parent.width - 40
            spacing: 10

            FormSection {
                Layout.fillWidth: true
                title: "Downloads"

                FormRow {
                    objectName: "defaultFolder"
                    label: "Default folder"
                    value: settings.directoryName

                    SheetButton {
                        objectName: "settingsChooseButton"
                        text: "Choose…"
                        onClicked: folderDialog.open()
                    }
                }
                RowLayout {
                    Layout.fillWidth: true

                    Label {
                        objectName: "simultaneousLabel"
                        text: "Simultaneous downloads: " + settings.simultaneousDownloads
                    }
                    Item { Layout.fillWidth: true }
                    SpinBox {
                        id: stepper
                        objectName: "simultaneousStepper"
                        from: 1
                        to: 6
                        // The range as the accessibility bridge reads it.
                        readonly property int minimumValue: from
                        readonly property int maximumValue: to
                        stepSize: 1
                        value: settings.simultaneousDownloads
                        onValueModified: settings.simultaneousDownloads = value
                        implicitWidth: 96
                        Accessible.name: "Simultaneous downloads"

                        FocusMark {
                            control: stepper
                        }
                    }
                }
                FormRow {
                    label: "Connections per download"

                    SheetPicker {
                        objectName: "connectionsPicker"
                        model: settings.connectionChoices
                        currentIndex: settings.connectionsIndex
                        displayText: currentIndex < 0 ? "" : currentText
                        onActivated: index => settings.connectionsPerDownload = settings.connectionChoices[index]
                        implicitWidth: 80
                        Accessible.name: "Connections per download"
                        Accessible.description: displayText
                    }
                }
                Caption {
                    Layout.fillWidth: true
                    text: "Connection changes apply to new transfers. Video downloads use this limit for parallel fragments when available. Direct files use byte ranges when supported."
                }
            }

            FormSection {
                Layout.fillWidth: true
                title: "Video Support"

                FormRow {
                    objectName: "videoSupport"
                    label: "YouTube · Facebook · TikTok · Instagram"
                    value: tools.toolsStatus
                }
                TextEdit {
                    objectName: "toolsCaption"
                    Layout.fillWidth: true
                    text: tools.toolsCaption
                    readOnly: true
                    selectByMouse: true
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.subheadlineSize
                    color: AppPalette.secondary
                    selectionColor: AppPalette.accent
                }
                Caption {
                    Layout.fillWidth: true
                    text: "Some public links still require site verification. Sign-in, private videos, playlists, and live streams are not supported in this version."
                }
                SheetButton {
                    objectName: "checkToolsButton"
                    text: "Check tools again"
                    onClicked: tools.refreshTools()
                }
            }

            FormSection {
                Layout.fillWidth: true
                title: "Recovery"

                Caption {
                    Layout.fillWidth: true
                    text: "Downloads and partial files are saved automatically. After quitting or restarting, resume a download from your library. If the server’s file has changed or cannot be verified, the transfer starts over."
                }
            }

            FormSection {
                Layout.fillWidth: true

                FormRow {
                    objectName: "version"
                    label: "Orvella"
                    value: tools.version
                }
                SheetSwitch {
                    objectName: "automaticChecksToggle"
                    Layout.fillWidth: true
                    visible: UpdateManager.configured
                    text: "Automatically check for updates"
                    checked: UpdateManager.automaticallyChecks
                    onToggled: UpdateManager.setAutomaticallyChecks(checked)
                    padding: 0
                }
                SheetButton {
                    objectName: "checkForUpdatesButton"
                    visible: UpdateManager.configured
                    text: "Check for Updates…"
                    enabled: UpdateManager.canCheck
                    onClicked: UpdateManager.checkNow(updateReport.origin)
                }
                Caption {
                    visible: !UpdateManager.configured
                    Layout.fillWidth: true
                    text: "Automatic updates will be available with the public release."
                }
                SupportLink {
                    onClicked: window.shell.openSupport()
                }
                SheetButton {
                    text: "Open Source Licenses"
                    onClicked: tools.openLicenses(window.manager)
                }
            }
        }
    }

    UpdateReportDialog {
        id: updateReport
        objectName: "settingsUpdateReport"
        origin: "settings"
    }

    FolderPicker {
        id: folderDialog
        objectName: "settingsFolderDialog"
        currentFolder: settings.directory
        onAccepted: folder => settings.directory = folder
    }
}
