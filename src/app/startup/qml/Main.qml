// Not `pragma ComponentBehavior: Bound`: Qt 6.4's Loader cannot instantiate a component bound
// to its file ("Cannot instantiate bound component outside its creation context"), and Loaders
// load this file's components. Unbound, its ids are out of qmllint's sight inside them.
// qmllint disable unqualified

import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orvella.Components
import Orvella.Dashboard
import Orvella.Shell
import Orvella.Updates

// The one main window: the dashboard over the engine, or the start-failure screen.
ApplicationWindow {
    id: window

    required property AppShell shell
    readonly property DownloadManager manager: shell.state.manager
    // The sheets, the settings window and the update report are loaded by address, so that
    // neither they nor the modules only they use are compiled before the first frame. After it
    // they compile on Qt's loader thread, one at a time so that no frame waits on more than one,
    // and then open as fast as if built in.
    property list<Component> compiledLater

    function sheet(name: string): string {
        return "qrc:/qt-project.org/imports/Orvella/Sheets/qml/" + name + ".qml"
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

    Connections {
        id: afterFirstFrame
        target: window
        function onFrameSwapped() {
            afterFirstFrame.enabled = false
            compileLater.start()
        }
    }

    Timer {
        id: compileLater

        readonly property list<string> addresses: [window.sheet("AddDownloadView"), window.sheet("PreferencesView"),
            window.sheet("WelcomeView"), updateReport.address]

        interval: 150
        repeat: true
        onTriggered: {
            const compiled = window.compiledLater
            compiled.push(Qt.createComponent(addresses[compiled.length], Component.Asynchronous, window))
            running = compiled.length < addresses.length
        }
    }

    // The settings window, shown from Edit > Preferences… and the sidebar link; without an
    // engine it opens empty.
    Loader {
        id: settings
        onLoaded: (item as Window).show()
    }

    Connections {
        target: window.shell
        function onSettingsRequested() {
            const shown = settings.item as Window
            if (shown) {
                shown.show()
                shown.raise()
                shown.requestActivate()
            } else {
                settings.setSource(window.sheet("PreferencesView"), {manager: window.manager, shell: window.shell})
            }
        }
    }

    // The welcome sheet, shown over the dashboard while the shell's `showWelcome` holds; its
    // finish action is `shell.finishWelcome()`.
    Loader {
        readonly property bool shown: window.manager !== null && window.shell.showWelcome

        function follow() {
            if (shown)
                setSource(window.sheet("WelcomeView"), {manager: window.manager, shell: window.shell, visible: true})
            else
                source = ""
        }

        onShownChanged: follow()
        Component.onCompleted: follow()
    }

    Component {
        id: dashboard

        DashboardView {
            id: dashboardView

            shell: window.shell
            manager: window.manager
            addDownloadSheet: Loader {
                id: newDownloadSheet

                Component.onCompleted: setSource(window.sheet("AddDownloadView"), {manager: window.manager, visible: true})

                Connections {
                    target: newDownloadSheet.item as T.Popup
                    function onClosed() {
                        dashboardView.showingAdd = false
                    }
                }
            }
        }
    }

    // The main window's update report, built with the first report for it.
    Loader {
        id: updateReport

        readonly property string address: "qrc:/qt-project.org/imports/Orvella/Updates/qml/UpdateReportDialog.qml"

        Connections {
            target: UpdateManager
            enabled: updateReport.item === null
            function onReported(title, message, page, origin) {
                if (origin === "")
                    updateReport.setSource(updateReport.address, {title: title, message: message, page: page, visible: true})
            }
        }
    }

    Component {
        id: startFailure

        StartFailureView {
            startupError: window.shell.state.startupError
            openFailure: window.shell.dataFolderFailure
            onOpenDataFolder: window.shell.openDataFolder()
        }
    }
}
