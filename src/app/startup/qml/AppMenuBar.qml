pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvella.Shell
import Orvella.Updates

// The menu commands. Without an engine the shell skips the engine calls, so nothing is disabled.
MenuBar {
    id: bar
    objectName: "menuBar"

    required property AppShell shell

    Menu {
        title: "&File"
        delegate: ShortcutMenuItem {}

        Action {
            text: "New Download…"
            shortcut: "Ctrl+N"
            onTriggered: bar.shell.requestNewDownload()
        }
        MenuSeparator {}
        Action {
            text: "Quit"
            shortcut: "Ctrl+Q"
            onTriggered: Qt.quit()
        }
    }
    Menu {
        title: "&Edit"
        delegate: ShortcutMenuItem {}

        Action {
            text: "Preferences…"
            shortcut: "Ctrl+,"
            onTriggered: bar.shell.requestSettings()
        }
    }
    Menu {
        title: "&Downloads"
        delegate: ShortcutMenuItem {}

        Action {
            objectName: "pauseAllCommand"
            text: "Pause All"
            shortcut: "Shift+Ctrl+P"
            onTriggered: bar.shell.pauseAll()
        }
        Action {
            text: "Resume All"
            shortcut: "Shift+Ctrl+R"
            onTriggered: bar.shell.resumeAll()
        }
        MenuSeparator {}
        Action {
            text: "Clear Completed"
            onTriggered: bar.shell.clearCompleted()
        }
    }
    Menu {
        title: "&Help"
        delegate: ShortcutMenuItem {}

        Action {
            text: "Welcome to Orvella"
            onTriggered: bar.shell.showWelcome = true
        }
        Action {
            text: "Orvella Support"
            onTriggered: bar.shell.openSupport()
        }
        MenuSeparator {}
        Action {
            text: "Check for Updates…"
            enabled: UpdateManager.canCheck
            onTriggered: UpdateManager.checkNow()
        }
    }
}
