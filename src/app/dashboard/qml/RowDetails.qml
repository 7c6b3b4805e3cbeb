// Not `pragma ComponentBehavior: Bound`: Qt 6.4's Loader cannot instantiate a component bound
// to its file ("Cannot instantiate bound component outside its creation context"), and Loaders
// load this file's components. Unbound, its ids are out of qmllint's sight inside them.
// qmllint disable unqualified

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Dashboard
import Orvella.Components

// The open row's details: source, target, date, format, resume support, the final summary,
// the message and the copy and remove buttons.
Rectangle {
    id: pane

    required property DownloadRowPresenter presenter
    required property var connections
    signal action(int action)

    objectName: "detailsPane"
    implicitHeight: column.implicitHeight + 26
    radius: 8
    color: AppPalette.background

    // A label stands at the top of its row, on the first line of a value that wraps. Screen
    // readers meet it as the name of its value.
    component Caption: Label {
        Layout.alignment: Qt.AlignLeft | Qt.AlignTop
        Accessible.ignored: true
        font.family: Theme.fontFamily
        font.pixelSize: Theme.footnoteSize
        color: AppPalette.secondary
    }
    component Value: TextEdit {
        property string caption
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: caption
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.footnoteSize
        color: AppPalette.secondary
        selectionColor: AppPalette.accent
    }

    Component {
        id: finalConnections
        ConnectionProgressView {
            connections: pane.connections
            status: pane.presenter.completedStatus
        }
    }
    Component {
        id: finalStreams
        VideoProgressView {
            progress: pane.presenter.videoProgress
            status: pane.presenter.completedStatus
        }
    }

    ColumnLayout {
        id: column
        x: 13
        y: 13
        width: pane.width - 26
        spacing: 9

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 12
            rowSpacing: 9

            Caption { text: "Source" }
            Value {
                caption: "Source"
                text: pane.presenter.sourceLink
                wrapMode: TextEdit.WrapAnywhere
                Layout.maximumHeight: 3 * font.pixelSize * 1.4
                clip: true
            }
            Caption { text: "Save to" }
            Value {
                caption: "Save to"
                text: pane.presenter.savePath
            }
            Caption { text: "Added" }
            Value {
                caption: "Added"
                text: pane.presenter.addedText
            }
            Caption {
                visible: pane.presenter.formatText.length > 0
                text: "Format"
            }
            Value {
                visible: pane.presenter.formatText.length > 0
                caption: "Format"
                text: pane.presenter.formatText
            }
            Caption {
                visible: pane.presenter.resumeSupport.length > 0
                text: "Resume support"
            }
            Value {
                visible: pane.presenter.resumeSupport.length > 0
                caption: "Resume support"
                text: pane.presenter.resumeSupport
            }
        }

        Loader {
            Layout.fillWidth: true
            active: pane.presenter.isCompleted
            visible: active
            sourceComponent: pane.presenter.detailView === DownloadRowPresenter.Video ? finalStreams : finalConnections
        }

        Value {
            objectName: "detailsMessage"
            visible: pane.presenter.message.length > 0
            text: pane.presenter.message
            color: pane.presenter.messageIsError ? AppPalette.red : AppPalette.secondary
        }

        RowLayout {
            Layout.topMargin: 5
            spacing: Theme.controlSpacing

            Button {
                objectName: "copyLinkButton"
                text: "Copy link"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.subheadlineSize
                onClicked: pane.action(RowActions.CopyLink)
            }
            Button {
                id: removeButton
                objectName: "removeButton"
                text: pane.presenter.removeTitle
                font.family: Theme.fontFamily
                font.pixelSize: Theme.subheadlineSize
                palette.buttonText: AppPalette.red
                hoverEnabled: true
                ToolTip.text: pane.presenter.removeHelp
                ToolTip.visible: hovered
                ToolTip.delay: 700
                Accessible.description: pane.presenter.removeHelp
                onClicked: pane.action(RowActions.Remove)
            }
            Item {
                Layout.fillWidth: true
            }
        }
    }
}
