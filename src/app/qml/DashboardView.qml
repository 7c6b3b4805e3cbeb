import QtQuick
import QtQuick.Controls
import Orvella.App

// The main window's content over the engine.
Rectangle {
    id: dashboard

    required property AppShell shell
    required property DownloadManager manager

    color: palette.window

    Component.onCompleted: shell.applyWelcomeRule()
}
