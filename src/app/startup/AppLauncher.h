#pragma once

#include <memory>

class AppShell;
class QQmlApplicationEngine;
class QQmlEngine;
class QQuickWindow;

/// The steps that open Orvella's window, shared by the program, its UI tests and the
/// screenshot tool so that all of them show the same window.
namespace AppLauncher {

/// Names, font and control style of the application; call before any window exists.
void configure();
/// The engine for the window's QML.
std::unique_ptr<QQmlApplicationEngine> createEngine();
/// Compiles the main window's QML in `engine` without building it, so that a start can do that
/// while the library is still being read; `load` then finds it compiled.
void compile(QQmlEngine &engine);
/// Loads the main window for `shell` into `engine`; the window, or none when QML failed.
QQuickWindow *load(QQmlApplicationEngine &engine, AppShell &shell);

} // namespace AppLauncher
