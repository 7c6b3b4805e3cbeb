#pragma once

#include "AppShell.h"
#include "AppState.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

/// The real application's window on a data folder, driven the way a person drives it:
/// keys into the focused item, clicks at the centre of visible items.
class OpenApplication
{
public:
    /// Opens the engine on `dataFolder` and loads the main window, as the program does.
    /// AppLauncher::configure() must have run once before.
    explicit OpenApplication(const QString &dataFolder);
    ~OpenApplication();

    [[nodiscard]] DownloadManager &engine() { return *m_state->manager(); }
    [[nodiscard]] AppShell &shell() { return *m_shell; }
    [[nodiscard]] QQuickWindow *window() const { return m_window; }

    /// The object with `name` anywhere in the application's scenes; null when there is none.
    [[nodiscard]] QObject *find(const QString &name) const;
    [[nodiscard]] QQuickItem *item(const QString &name) const;
    /// Whether the item with `name` exists and is shown, its ancestors included.
    [[nodiscard]] bool isShown(const QString &name) const;
    [[nodiscard]] QString text(const QString &name) const;

    /// Clicks the centre of the shown item with `name`; false when it is not shown or disabled.
    bool click(const QString &name);
    /// Gives the item the keyboard focus and types `text` (plain ASCII) into it.
    void type(const QString &name, const QString &text);
    /// Presses `key` in the item with `name`, which gets the keyboard focus first.
    void press(const QString &name, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    /// Presses `key` in `window` (the main window by default), leaving its focus where it is.
    void pressInWindow(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QQuickWindow *window = nullptr);

    /// Emits the control's own signal, such as a button's "clicked" or a stepper's
    /// "valueModified", as its input would. Used in the settings window, a second top-level
    /// window to which the offscreen platform does not deliver synthesized mouse input (its
    /// keys arrive once the window has given an item the focus).
    void activate(const QString &name, const char *signal, QGenericArgument argument = QGenericArgument());

    /// Runs the event loop until `condition` holds; false after a generous deadline.
    [[nodiscard]] static bool waitUntil(const std::function<bool()> &condition,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(60));

private:
    static void focus(QQuickItem *target);
    static void activate(QQuickWindow *window);

    std::unique_ptr<AppState> m_state;
    std::unique_ptr<AppShell> m_shell;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};
