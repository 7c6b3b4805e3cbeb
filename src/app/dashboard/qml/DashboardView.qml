pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Orvella.Dashboard
import Orvella.Shell
import Orvella.Components

// The main window's content over the engine: the sidebar and the detail column with its
// header, toolbar, metric cards and downloads panel.
Rectangle {
    id: dashboard
    objectName: "dashboard"

    required property AppShell shell
    required property DownloadManager manager

    // View state, never seen by the engine.
    property string filter: "all"
    property string search: ""
    property bool showingAdd: false
    property string expanded: ""
    /// The new-download sheet, opened while `showingAdd` is true; it sets `showingAdd` back
    /// to false when it closes.
    property Component addDownloadSheet: null

    readonly property LibrarySummary summary: librarySummary
    readonly property VisibleItemsModel visibleItems: visible

    color: AppPalette.background

    function openNewDownload() {
        showingAdd = true
    }

    Component.onCompleted: {
        shell.applyWelcomeRule();
        if (shell.hasHandedLinks)
            openNewDownload();
    }
    // Links that waited while the user typed in the sheet open in the next one.
    onShowingAddChanged: {
        if (!showingAdd && shell.hasHandedLinks)
            reopenForLinks.start()
    }

    Timer {
        id: reopenForLinks
        interval: 0
        onTriggered: dashboard.openNewDownload()
    }

    Connections {
        target: dashboard.shell
        function onNewDownloadRequested() { dashboard.openNewDownload() }
    }

    IncubationPacer {}
    LibrarySummary {
        id: librarySummary
        manager: dashboard.manager
    }
    DownloadListModel {
        id: library
        manager: dashboard.manager
    }
    VisibleItemsModel {
        id: visible
        sourceModel: library
        filter: dashboard.filter
        search: dashboard.search
    }
    RowActions {
        id: rowActions
        manager: dashboard.manager
    }
    EngineAlert {
        id: engineAlert
        manager: dashboard.manager
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Sidebar {
            objectName: "sidebar"
            Layout.fillHeight: true
            // Its ideal width, narrower down to its minimum when the window leaves the detail
            // column less than its own minimum.
            Layout.preferredWidth: Math.max(205, Math.min(220, dashboard.width - 1 - 660))
            Layout.minimumWidth: 205
            Layout.maximumWidth: 260
            summary: librarySummary
            filter: dashboard.filter
            onFilterChosen: key => dashboard.filter = key
            onSettingsRequested: dashboard.shell.requestSettings()
        }
        Rectangle {
            Layout.fillHeight: true
            implicitWidth: 1
            color: AppPalette.line
        }
        ColumnLayout {
            objectName: "detailColumn"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 660
            spacing: 0

            DashboardToolbar {
                Layout.fillWidth: true
                canPauseAll: librarySummary.canPauseAll
                onPauseAll: dashboard.shell.pauseAll()
                onNewDownload: dashboard.openNewDownload()
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 28
                Layout.topMargin: 12
                spacing: 25

                DashboardHeader {
                    Layout.fillWidth: true
                    title: visible.filterTitle
                    subtitle: librarySummary.subtitle
                    search: dashboard.search
                    onSearchEdited: text => dashboard.search = text
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12

                    MetricCard {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        title: "TRANSFER SPEED"
                        value: librarySummary.speedValue
                        symbol: "arrow.down"
                        caption: librarySummary.speedCaption
                    }
                    MetricCard {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        title: "DOWNLOAD SLOTS"
                        value: librarySummary.slotsValue
                        symbol: "waveform.path"
                        caption: librarySummary.slotsCaption
                        slotItems: librarySummary.slotItems
                        slotCount: librarySummary.slotCapacity
                        showsSlots: true
                    }
                    MetricCard {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        title: "COMPLETED"
                        value: librarySummary.completedValue
                        symbol: "checkmark"
                        caption: "Saved to this computer"
                    }
                }
                DownloadsPanel {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    summary: librarySummary
                    model: visible
                    actions: rowActions
                    filter: dashboard.filter
                    search: dashboard.search
                    expanded: dashboard.expanded
                    onToggleExpanded: id => dashboard.expanded = dashboard.expanded === id ? "" : id
                    onAddRequested: dashboard.openNewDownload()
                    onClearCompleted: dashboard.shell.clearCompleted()
                }
            }
        }
    }

    Loader {
        id: addSheet
        active: dashboard.showingAdd && dashboard.addDownloadSheet !== null
        sourceComponent: dashboard.addDownloadSheet
    }

    EngineAlertDialog {
        alert: engineAlert
    }
}
