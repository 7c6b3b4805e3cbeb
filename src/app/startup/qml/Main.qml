// Not `pragma ComponentBehavior: Bound`: Qt 6.4's Loader cannot instantiate a component bound
// to its file ("Cannot instantiate bound component outside its creation context"), and Loaders
// load this file's components. Unbound, its ids are out of qmllint's sight inside them.
// qmllint disable unqualified

import QtQuick
import QtQuick.Controls
import Orvella.Components
import Orvella.Dashboard
import Orvella.Sheets
import Orvella.Shell
import Orvella.Updates

// The one main window: the dashboard over the engine, or the start-failure screen.
ApplicationWindow {
    id: window

    required property AppShell shell
    readonly property DownloadManager manager: shell.state.manager
    /// The settings window, a Window shown from Edit > Preferences… and the sidebar link;
    /// without an engine it opens empty.
    property Component settingsWindow: PreferencesView {
        manager: window.manager
        shell: window.shell
    }
    /// The welcome sheet, shown over the dashboard while the shell's `showWelcome` holds; its
    /// finish action is `shell.finishWelcome()`.
    property Component welcomeSheet: WelcomeView {
        manager: window.manager
        shell: window.shell
        Component.onCompleted: open()
    }

    title: "Orvella"
    width: 1120
    height: 740
    // The sidebar at its narrowest, its hairline and the detail column at its narrowest.
    minimumWidth: manager ? 205 + 1 + 660 : 700
    minimumHeight: manager ? 600 : 450
    visible: true
    palette.highlight: AppPalette.accent

    menuBar: AppMenuBar {
        shell: window.shell
    }

    Loader {
        anchors.fill: parent
        sourceComponent: window.manager ? dashboard : startFailure
    }

    Loader {
        id: settings
        active: false
        sourceComponent: window.settingsWindow
        onLoaded: (item as Window).show()
    }

    Connections {
        target: window.shell
        function onSettingsRequested() {
            if (!window.settingsWindow)
                return
            const shown = settings.item as Window
            if (settings.active && shown) {
                shown.show()
                shown.raise()
                shown.requestActivate()
            } else {
                settings.active = true
            }
        }
    }

    Loader {
        active: window.manager !== null && window.shell.showWelcome && window.welcomeSheet !== null
        sourceComponent: window.welcomeSheet
    }

    Component {
        id: dashboard

        DashboardView {
            id: dashboardView

            shell: window.shell
            manager: window.manager
            addDownloadSheet: AddDownloadView {
                manager: window.manager
                visible: dashboardView.showingAdd
                onClosed: dashboardView.showingAdd = false
            }
        }
    }

    UpdateReportDialog {}

    Component {
        id: startFailure

        StartFailureView {
            startupError: window.shell.state.startupError
            openFailure: window.shell.dataFolderFailure
            onOpenDataFolder: window.shell.openDataFolder()
        }
    }
}
