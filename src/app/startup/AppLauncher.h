#pragma once

class AppShell;
class QQmlApplicationEngine;
class QQuickWindow;

/// The steps that open Orvella's window, shared by the program, its UI tests and the
/// screenshot tool so that all of them show the same window.
namespace AppLauncher {

/// Names, font and control style of the application; call before any window exists.
void configure();
/// Loads the main window for `shell` into `engine`; the window, or none when QML failed.
QQuickWindow *load(QQmlApplicationEngine &engine, AppShell &shell);

} // namespace AppLauncher
