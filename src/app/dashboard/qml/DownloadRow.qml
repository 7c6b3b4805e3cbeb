// Not `pragma ComponentBehavior: Bound`: Qt 6.4's Loader cannot instantiate a component bound
// to its file ("Cannot instantiate bound component outside its creation context"), and Loaders
// load this file's components. Unbound, its ids are out of qmllint's sight inside them.
// qmllint disable unqualified

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Dashboard
import Orvella.Components

// One download of the list: icon, name and badge, source line, progress and stage, the
// per-connection or per-stream view, two icon buttons, the details pane and a context menu.
Item {
    id: row

    required property string itemId
    required property var item
    required property real speed
    required property var connections
    required property int status
    required property int index
    required property bool expanded
    required property bool last
    required property RowActions actions
    signal toggleExpanded

    objectName: "row-" + itemId
    implicitHeight: column.implicitHeight + 2 * Theme.panelPadding + (last ? 0 : 1)
    // The current row holds the list's focus, so a screen reader follows the arrows row by row.
    focus: ListView.isCurrentItem

    Accessible.role: Accessible.ListItem
    Accessible.name: presenter.accessibleName
    Accessible.selected: ListView.isCurrentItem

    readonly property DownloadRowPresenter presenter: DownloadRowPresenter {
        item: row.item
        speed: row.speed
        expanded: row.expanded
    }
    readonly property color toneColor: {
        switch (presenter.tone) {
        case DownloadRowPresenter.Secondary: return AppPalette.secondary
        case DownloadRowPresenter.Orange: return AppPalette.orange
        case DownloadRowPresenter.Red: return AppPalette.red
        default: return AppPalette.accent
        }
    }

    function run(action) {
        actions.run(action, itemId)
    }

    /// Opens the context menu at (`x`, `y`) in the row; from the keyboard, under the file name.
    function openContextMenu(x, y) {
        contextMenu.active = true
        // Untyped: the loaded menu's type is the style's, unknown to the linter.
        const menu = [contextMenu.item][0]
        menu.popup(x, y)
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: mouse => row.openContextMenu(mouse.x, mouse.y)
    }

    ColumnLayout {
        id: column
        x: Theme.panelPadding
        y: Theme.panelPadding
        width: row.width - 2 * Theme.panelPadding
        spacing: 13

        RowLayout {
            Layout.fillWidth: true
            spacing: 14

            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 43
                implicitHeight: 49
                radius: 10
                color: Qt.rgba(AppPalette.accent.r, AppPalette.accent.g, AppPalette.accent.b, 0.07)

                Icon {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    name: row.presenter.symbol
                    color: AppPalette.accent
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 9

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    Text {
                        objectName: "filename"
                        Layout.fillWidth: true
                        Layout.rightMargin: 5
                        text: row.presenter.filename
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.bodySize
                        font.weight: Font.DemiBold
                        color: AppPalette.primary
                    }
                    Rectangle {
                        implicitWidth: badgeText.implicitWidth + 14
                        implicitHeight: badgeText.implicitHeight + 8
                        radius: height / 2
                        color: Qt.rgba(row.toneColor.r, row.toneColor.g, row.toneColor.b, 0.09)

                        Text {
                            id: badgeText
                            objectName: "statusBadge"
                            anchors.centerIn: parent
                            text: row.presenter.statusTitle
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.captionSize
                            font.weight: Font.Medium
                            color: row.toneColor
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 5

                    Text {
                        objectName: "sourceText"
                        text: row.presenter.sourceText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        // Whole pixels, so a host that fits is never cut by rounding; it
                        // gives way only when the line is too short for it.
                        Layout.preferredWidth: Math.ceil(implicitWidth)
                        Layout.minimumWidth: Math.min(Math.ceil(implicitWidth), 40)
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.footnoteSize
                        color: AppPalette.secondary
                    }
                    Text {
                        text: "·"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.footnoteSize
                        color: AppPalette.secondary
                    }
                    Text {
                        objectName: "sizeText"
                        text: row.presenter.sizeText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.footnoteSize
                        color: AppPalette.secondary
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    Text {
                        visible: row.presenter.isDownloading
                        text: row.presenter.speedText
                        font.family: Theme.figuresFamily
                        font.pixelSize: Theme.footnoteSize
                        color: AppPalette.accent
                    }
                }

                AccessibleProgress {
                    objectName: "progressBar"
                    visible: !row.presenter.isCompleted
                    Layout.fillWidth: true
                    implicitHeight: 4
                    name: "Download progress"
                    description: row.presenter.progressValue
                    value: Math.trunc(row.presenter.progress * 100)

                    TransferProgressBar {
                        anchors.fill: parent
                        fraction: row.presenter.progress
                        color: row.toneColor
                        animated: row.presenter.isDownloading
                        divisions: 1
                    }
                }

                RowLayout {
                    visible: !row.presenter.isCompleted
                    Layout.fillWidth: true

                    Text {
                        objectName: "stage"
                        Layout.fillWidth: true
                        text: row.presenter.stage
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.captionSize
                        color: AppPalette.secondary
                    }
                    Text {
                        visible: text.length > 0
                        text: row.presenter.remainingText
                        font.family: Theme.figuresFamily
                        font.pixelSize: Theme.captionSize
                        color: AppPalette.secondary
                    }
                }

                Loader {
                    Layout.fillWidth: true
                    visible: !row.presenter.isCompleted && row.presenter.detailView !== DownloadRowPresenter.NoDetail
                    active: visible
                    // A running download's grid is built over the next frames: downloads that start
                    // together would otherwise build all their cells in one. Any other row builds
                    // its own at once, so that a row scrolling into sight keeps its height.
                    asynchronous: row.presenter.isActive
                    sourceComponent: row.presenter.detailView === DownloadRowPresenter.Video ? streamsView : connectionsView
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 3

                IconButton {
                    objectName: "primaryButton"
                    title: row.presenter.primaryTitle
                    symbol: row.presenter.primarySymbol
                    color: AppPalette.secondary
                    onClicked: row.run(row.presenter.primaryAction)
                }
                IconButton {
                    objectName: "detailsButton"
                    title: row.presenter.detailsTitle
                    symbol: row.presenter.detailsSymbol
                    color: AppPalette.secondary
                    onClicked: row.toggleExpanded()
                }
            }
        }

        Loader {
            active: row.expanded
            visible: active
            Layout.fillWidth: true
            Layout.leftMargin: 57
            sourceComponent: RowDetails {
                presenter: row.presenter
                connections: row.connections
                onAction: action => row.run(action)
            }
        }
    }

    Rectangle {
        objectName: "focusMark"
        anchors.fill: parent
        anchors.margins: 3
        radius: 10
        color: "transparent"
        border.width: 2
        border.color: AppPalette.accent
        visible: row.ListView.isCurrentItem && row.ListView.view !== null && row.ListView.view.activeFocus
    }

    Divider {
        visible: !row.last
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 78
        strength: 0.45
    }

    // Built on the first right click: a menu and its entries for every row in sight would
    // be most of the work of showing a row.
    Loader {
        id: contextMenu
        active: false
        sourceComponent: Menu {
            id: menu
            objectName: "contextMenu"
            parent: row

            Instantiator {
                model: row.presenter.menu
                delegate: QtObject {
                    required property var modelData
                    readonly property Item entry: modelData.separator
                        ? separatorEntry.createObject(null)
                        : menuEntry.createObject(null, {text: modelData.title, command: modelData.action, name: modelData.name,
                                                       destructive: modelData.destructive})
                }
                onObjectAdded: (index, object) => menu.insertItem(index, object.entry)
                onObjectRemoved: (index, object) => menu.removeItem(object.entry)
            }
        }
    }
    Component {
        id: connectionsView
        ConnectionProgressView {
            objectName: "connectionsView"
            connections: row.connections
            status: row.status
        }
    }
    Component {
        id: streamsView
        VideoProgressView {
            objectName: "streamsView"
            progress: row.presenter.videoProgress
            status: row.status
        }
    }
    Component {
        id: menuEntry
        MenuItem {
            property int command
            property string name
            property bool destructive
            objectName: "menu-" + name
            palette.windowText: destructive ? AppPalette.red : AppPalette.primary
            palette.highlight: destructive ? AppPalette.red : AppPalette.accent
            onTriggered: {
                // The menu closes first: the action may change the entries, and a removed entry
                // no longer tells its menu to close.
                contextMenu.item.dismiss()
                row.run(command)
            }
        }
    }
    Component {
        id: separatorEntry
        MenuSeparator {}
    }
}
