import QtQuick
import QtQuick.Controls
import Orvella.Sheets

// Opens what the shell's hooks ask for over the main window: the new-download sheet, the
// settings window and the welcome sheet, and shows what the updater reports. Without an
// engine none of them opens.
Item {
    id: host

    required property var shell
    readonly property var manager: shell.state.manager

    Connections {
        target: host.shell
        enabled: !!host.manager

        function onNewDownloadRequested() {
            // A request while the sheet is open leaves that one sheet.
            addSheet.active = true;
        }
        function onSettingsRequested() {
            settingsWindow.active = true;
            settingsWindow.item.appear();
        }
    }

    Loader {
        id: addSheet
        active: false
        sourceComponent: AddDownloadView {
            manager: host.manager
            onClosed: addSheet.active = false
            Component.onCompleted: open()
        }
    }

    Loader {
        id: settingsWindow
        active: false
        sourceComponent: PreferencesView {
            manager: host.manager
            shell: host.shell
        }
    }

    Loader {
        id: welcomeSheet
        active: !!host.manager && host.shell.showWelcome
        sourceComponent: WelcomeView {
            manager: host.manager
            shell: host.shell
            Component.onCompleted: open()
        }
    }

    UpdateReportDialog {
        id: updateReport
    }
    Connections {
        target: UpdateManager

        function onReported(title, message, page) {
            updateReport.show(title, message, page);
        }
    }
}
