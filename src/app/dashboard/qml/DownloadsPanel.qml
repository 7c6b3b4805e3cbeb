pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvella.Dashboard
import Orvella.Components

// The FILES card: header with the count badge and "Clear completed", the rows or the empty
// state, and the footer status line.
Rectangle {
    id: panel

    required property LibrarySummary summary
    required property VisibleItemsModel model
    required property RowActions actions
    required property string filter
    required property string search
    required property string expanded
    signal toggleExpanded(string id)
    signal addRequested
    signal clearCompleted

    /// Scrolls the list as little as needed to show the row at `index`, just opened, whole; a
    /// row taller than the list shows its end, where its details are.
    function reveal(index) {
        list.forceLayout()
        const row = list.itemAtIndex(index)
        list.positionViewAtIndex(index, row && row.height > list.height ? ListView.End : ListView.Contain)
    }

    radius: 14
    color: AppPalette.surface
    border.width: 1
    border.color: AppPalette.line
    clip: true

    // A new filter or search shows its rows from the top.
    onFilterChanged: list.positionViewAtBeginning()
    onSearchChanged: list.positionViewAtBeginning()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 1
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.panelPadding
            Layout.rightMargin: Theme.panelPadding
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            spacing: 8

            Label {
                text: "FILES"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.footnoteSize
                font.weight: Font.DemiBold
                font.letterSpacing: 1.5
                color: AppPalette.secondary
            }
            Rectangle {
                implicitWidth: badge.implicitWidth + 12
                implicitHeight: badge.implicitHeight + 6
                radius: height / 2
                color: AppPalette.line

                Label {
                    id: badge
                    objectName: "countBadge"
                    anchors.centerIn: parent
                    text: panel.model.count
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.footnoteSize
                    font.weight: Font.Medium
                    color: AppPalette.secondary
                }
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: clearButton.implicitHeight
            }
            AbstractButton {
                id: clearButton
                objectName: "clearCompleted"
                visible: panel.summary.hasCompleted
                hoverEnabled: true
                padding: 0
                ToolTip.text: "Remove completed entries from history. Saved files are kept."
                ToolTip.visible: hovered
                ToolTip.delay: 700
                Accessible.name: "Clear completed"
                Accessible.description: ToolTip.text
                contentItem: Label {
                    text: "Clear completed"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.subheadlineSize
                    color: clearButton.hovered ? AppPalette.primary : AppPalette.secondary
                }
                background: null
                onClicked: panel.clearCompleted()

                FocusMark {
                    control: clearButton
                }
            }
        }
        Divider {
            strength: 0.5
        }

        ListView {
            id: list
            objectName: "downloadList"
            visible: count > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: panel.model
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            // Tab reaches the list; the arrows move the marked row and the view follows it.
            activeFocusOnTab: true
            keyNavigationEnabled: true
            // The view keeps an unseen highlight on the current row and follows it. Sliding at its
            // default pace, it crossed a long list for most of a minute after rows above it went,
            // drawing every frame: it jumps instead.
            highlightMoveDuration: 0
            highlightResizeDuration: 0
            Accessible.role: Accessible.List
            Accessible.name: "Downloads"

            // Screen readers and Tab take the rows in the order of the view's children, which is
            // the order they were made in: keep it the order they are shown in.
            function restack() {
                const children = contentItem.children
                const rows = []
                for (let at = 0; at < children.length; ++at) {
                    if (children[at].itemId !== undefined)
                        rows.push(children[at])
                }
                rows.sort((above, below) => above.index - below.index)
                StackOrder.arrange(rows)
            }

            // Focus arriving marks a row in sight, not one far off screen.
            onActiveFocusChanged: {
                if (!activeFocus)
                    return
                const top = indexAt(width / 2, contentY + 1)
                const shown = currentItem !== null && currentItem.y + currentItem.height > contentY
                              && currentItem.y < contentY + height
                if (!shown && top >= 0)
                    currentIndex = top
            }
            // The Menu key and Shift+F10 open the current row's context menu, where the keyboard is.
            function openMenu() {
                // The row that holds the focus, one of its buttons included; else the marked row.
                // Untyped, as rows and their buttons are walked alike.
                let row = [Window.activeFocusItem][0]
                while (row && row.itemId === undefined)
                    row = row.parent
                row = row || currentItem
                if (row)
                    row.openContextMenu(Theme.panelPadding + 57, Theme.panelPadding + 20)
            }
            function mark(row, at) {
                currentIndex = Math.max(0, Math.min(count - 1, row))
                positionViewAtIndex(currentIndex, at)
            }
            // The row at the view's edge `edgeY` moves to the other edge, so a page keeps one
            // row in sight; a row taller than the view moves on by one.
            function page(edgeY, fallback, at, step) {
                let row = indexAt(width / 2, contentY + edgeY)
                if (row < 0)
                    row = fallback
                if (row === currentIndex)
                    row += step
                mark(row, at)
            }
            Keys.onPressed: event => {
                switch (event.key) {
                case Qt.Key_PageDown:
                    page(height - 1, count - 1, ListView.Beginning, 1)
                    break
                case Qt.Key_PageUp:
                    page(1, 0, ListView.End, -1)
                    break
                case Qt.Key_Home:
                    mark(0, ListView.Beginning)
                    break
                case Qt.Key_End:
                    mark(count - 1, ListView.End)
                    break
                case Qt.Key_Space:
                case Qt.Key_Return:
                case Qt.Key_Enter:
                    if (currentItem)
                        panel.toggleExpanded(currentItem.itemId)
                    break
                case Qt.Key_Menu:
                    openMenu()
                    break
                case Qt.Key_F10:
                    if (event.modifiers !== Qt.ShiftModifier)
                        return
                    openMenu()
                    break
                default:
                    return
                }
                event.accepted = true
            }

            delegate: DownloadRow {
                id: row
                width: ListView.view.width
                expanded: panel.expanded === itemId
                last: index === panel.model.count - 1
                actions: panel.actions
                onIndexChanged: Qt.callLater(list.restack) // qmllint disable type
                Component.onCompleted: Qt.callLater(list.restack) // qmllint disable type
                ListView.onReused: Qt.callLater(list.restack) // qmllint disable type
                onToggleExpanded: panel.toggleExpanded(itemId)
                // An opened row near the bottom scrolls up so its details can be read, once
                // its details have been laid out. (Qt 6.4 declares Qt.callLater a value, which
                // qmllint's type check takes for a call of something that may not be a function.)
                property bool revealing: false
                onExpandedChanged: {
                    revealing = expanded
                    if (expanded)
                        Qt.callLater(panel.reveal, index) // qmllint disable type
                }
                onImplicitHeightChanged: {
                    if (revealing) {
                        revealing = false
                        Qt.callLater(panel.reveal, index) // qmllint disable type
                    }
                }

                // A click marks the row and hands the list the keys, so the arrows go on from there.
                TapHandler {
                    onTapped: {
                        list.currentIndex = row.index
                        list.forceActiveFocus(Qt.MouseFocusReason)
                    }
                }
            }
        }
        EmptyStateView {
            visible: list.count === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            filter: panel.filter
            search: panel.search
            onAddRequested: panel.addRequested()
        }

        Divider {
            strength: 0.5
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 17
            Layout.rightMargin: 17
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 6

            Rectangle {
                implicitWidth: 5
                implicitHeight: 5
                radius: 2.5
                color: panel.summary.isActive ? AppPalette.accent : AppPalette.secondary
                opacity: panel.summary.isActive ? 1 : 0.45
            }
            Label {
                objectName: "footerStatus"
                text: panel.summary.footerStatus
                font.family: Theme.fontFamily
                font.pixelSize: Theme.footnoteSize
                color: AppPalette.secondary
            }
            Item {
                Layout.fillWidth: true
            }
            Label {
                text: panel.summary.footerSettings
                font.family: Theme.fontFamily
                font.pixelSize: Theme.footnoteSize
                color: AppPalette.secondary
            }
        }
    }
}
