// Not `pragma ComponentBehavior: Bound`: Qt 6.4's Loader cannot instantiate a component bound
// to its file ("Cannot instantiate bound component outside its creation context"), and Loaders
// load this file's components. Unbound, its ids are out of qmllint's sight inside them.
// qmllint disable unqualified

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Shell
import Orvella.Components
import Orvella.Sheets

// The new-download sheet: a link in, a file or a video out, confirmed into the engine.
// Closing it in any way stops its check; a new sheet starts empty.
SheetPopup {
    id: sheet

    required property DownloadManager manager
    /// The application, whose handed links the sheet takes; none for a sheet opened alone.
    property AppShell shell: null

    objectName: "addDownloadSheet"
    title: "New download"
    width: 580
    padding: 24
    closePolicy: Popup.CloseOnEscape
    font.pixelSize: Theme.calloutSize

    onOpened: {
        linkField.forceActiveFocus();
        takeHandedLinks();
    }
    onClosed: form.cancel()

    // A handed link goes into the field until the user types there; then it waits for the
    // next sheet.
    function takeHandedLinks() {
        if (!opened || !shell || !shell.hasHandedLinks || form.edited)
            return;
        for (const link of shell.takeHandedLinks())
            form.offerLink(link);
    }

    Connections {
        target: sheet.shell
        function onHandedLinksChanged() { sheet.takeHandedLinks() }
    }

    function confirm() {
        if (form.primaryEnabled)
            form.activatePrimary();
    }

    // Return confirms wherever the focus is in the sheet but on a button, which Return presses.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.opened
        onActivated: sheet.confirm()
    }

    AddDownloadModel {
        id: form
        objectName: "addDownloadModel"
        manager: sheet.manager
        onAdded: sheet.close()
        onLinkChanged: {
            if (linkField.text !== link)
                linkField.text = link;
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 18

        RowLayout {
            Layout.fillWidth: true

            ColumnLayout {
                spacing: Theme.titleSpacing

                Label {
                    text: sheet.title
                    font.pixelSize: Theme.sheetTitleSize
                    font.weight: Font.Bold
                }
                Label {
                    text: "Paste a link. We’ll find the download options."
                    color: AppPalette.secondary
                }
            }
            Item { Layout.fillWidth: true }
            Icon {
                name: "arrow.down.circle"
                color: AppPalette.accent
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
                Layout.alignment: Qt.AlignTop
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.labelSpacing

            RowLayout {
                Layout.fillWidth: true

                Label {
                    text: "Download link"
                    font.weight: Font.Medium
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "pasteButton"
                    Accessible.name: text
                    text: "Paste"
                    flat: true
                    padding: 2
                    onClicked: form.paste()
                    contentItem: Text {
                        text: "Paste"
                        font: sheet.font
                        color: AppPalette.accent
                    }
                    background: null
                }
            }
            Rectangle {
                Layout.fillWidth: true
                // Two lines high, growing to three.
                implicitHeight: Math.min(Math.max(linkField.contentHeight, 2 * linkField.lineHeight),
                                         3 * linkField.lineHeight) + 24
                radius: Theme.fieldRadius
                color: AppPalette.surface
                border.color: AppPalette.line

                TextArea {
                    id: linkField

                    readonly property real lineHeight: fontMetrics.lineSpacing

                    objectName: "linkField"
                    anchors.fill: parent
                    padding: 12
                    wrapMode: TextEdit.WrapAnywhere
                    placeholderText: "Paste a download link here"
                    placeholderTextColor: AppPalette.tertiary
                    color: AppPalette.primary
                    background: null
                    Accessible.name: "Download link"
                    onTextChanged: form.link = text
                    Keys.onReturnPressed: sheet.confirm()
                    Keys.onEnterPressed: sheet.confirm()
                    // A link holds no tabs: Tab moves on, as in every other field.
                    Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)

                    FontMetrics {
                        id: fontMetrics
                        font: linkField.font
                    }
                }
            }
            Label {
                text: "Links are checked automatically. Nothing downloads until you confirm."
                font.pixelSize: Theme.footnoteSize
                color: AppPalette.secondary
            }
        }

        RowLayout {
            objectName: "checkingLine"
            visible: form.checking
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            spacing: 10

            // A small indeterminate spinner: three quarters of a ring, turning.
            Canvas {
                implicitWidth: 14
                implicitHeight: 14
                onPaint: {
                    const context = getContext("2d");
                    context.reset();
                    context.lineWidth = 2;
                    context.strokeStyle = AppPalette.accent;
                    context.beginPath();
                    context.arc(width / 2, height / 2, width / 2 - 1.5, 0, 1.5 * Math.PI);
                    context.stroke();
                }

                RotationAnimator on rotation {
                    from: 0
                    to: 360
                    duration: 900
                    loops: Animation.Infinite
                    running: form.checking
                }
            }
            Label {
                text: "Checking link and available options…"
                color: AppPalette.secondary
            }
        }

        Rectangle {
            objectName: form.resultKind === AddDownloadModel.Video ? "videoCard" : "fileCard"
            visible: form.resultKind !== AddDownloadModel.NoResult
            Layout.fillWidth: true
            implicitHeight: cardContent.implicitHeight + 28
            radius: 10
            color: Qt.rgba(AppPalette.accent.r, AppPalette.accent.g, AppPalette.accent.b, 0.07)

            Loader {
                id: cardContent
                anchors.fill: parent
                anchors.margins: 14
                sourceComponent: form.resultKind === AddDownloadModel.Video ? videoCard : (form.resultKind === AddDownloadModel.File ? fileCard : null)
            }
        }
        DestinationOptions {
            visible: form.resultKind !== AddDownloadModel.NoResult
            Layout.fillWidth: true
            model: form
            onConfirmed: sheet.confirm()
        }

        Label {
            objectName: "failureLine"
            visible: form.failure !== ""
            Layout.fillWidth: true
            text: form.failure
            font.pixelSize: Theme.subheadlineSize
            color: AppPalette.red
            wrapMode: Text.Wrap
            leftPadding: 18

            Icon {
                name: "exclamationmark.circle"
                color: AppPalette.red
                width: 13
                height: 13
                y: 1
            }
        }
        Label {
            objectName: "errorLine"
            visible: form.error !== ""
            Layout.fillWidth: true
            text: form.error
            font.pixelSize: Theme.subheadlineSize
            color: AppPalette.red
            wrapMode: Text.Wrap
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppPalette.line
        }

        RowLayout {
            Layout.fillWidth: true

            Label {
                visible: form.resultKind !== AddDownloadModel.NoResult
                text: "Existing files are never overwritten."
                font.pixelSize: Theme.footnoteSize
                color: AppPalette.secondary
            }
            Item { Layout.fillWidth: true }
            SheetButton {
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: sheet.close()
            }
            SheetButton {
                objectName: "primaryButton"
                prominent: true
                text: form.primaryTitle
                enabled: form.primaryEnabled
                onClicked: form.activatePrimary()
            }
        }
    }

    Component {
        id: fileCard

        FileCard {
            fileName: form.fileName
            details: form.fileDetails
        }
    }
    Component {
        id: videoCard

        VideoOptions {
            model: form
        }
    }
}
