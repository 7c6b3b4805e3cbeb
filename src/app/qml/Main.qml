import QtQuick
import QtQuick.Controls
import Orvella.App
import Orvella.Sheets

// The one main window: the dashboard over the engine, or the start-failure screen.
ApplicationWindow {
    id: window

    required property AppShell shell
    readonly property DownloadManager manager: shell.state.manager

    title: "Orvella"
    width: 1120
    height: 740
    minimumWidth: manager ? 865 : 700
    minimumHeight: manager ? 600 : 450
    visible: true

    menuBar: AppMenuBar {
        shell: window.shell
    }

    Loader {
        anchors.fill: parent
        sourceComponent: window.manager ? dashboard : startFailure
    }

    SheetHost {
        anchors.fill: parent
        shell: window.shell
    }

    Component {
        id: dashboard

        DashboardView {
            shell: window.shell
            manager: window.manager
        }
    }

    Component {
        id: startFailure

        StartFailureView {
            startupError: window.shell.state.startupError
            onOpenDataFolder: window.shell.openDataFolder()
        }
    }
}
