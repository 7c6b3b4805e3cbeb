#pragma once

#include "AppShell.h"
#include "AppState.h"

#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <memory>

class VisibleItemsModel;

/// The real application's window on a data folder, as the program opens it, driven the way a
/// person drives it: keys into the focused item, clicks at the centre of shown items. The
/// state, the shell and the QML engine are torn down in the reverse order.
class OpenApplication
{
public:
    /// Whether the window opens with the welcome sheet of a first start, or as on a later start.
    enum class Welcome { shown, done };

    /// Opens the engine on `dataFolder` and loads the main window, as the program does.
    explicit OpenApplication(const QString &dataFolder, Welcome welcome = Welcome::shown);
    ~OpenApplication();
    OpenApplication(const OpenApplication &) = delete;
    OpenApplication &operator=(const OpenApplication &) = delete;

    [[nodiscard]] AppState &state() { return *m_state; }
    [[nodiscard]] DownloadManager &engine() { return *m_state->manager(); }
    [[nodiscard]] AppShell &shell() { return *m_shell; }
    /// The main window; none when it failed to load.
    [[nodiscard]] QQuickWindow *window() const { return m_window; }

    /// Saves downloads into `folder` from now on.
    void setDownloadFolder(const QString &folder);
    /// Opens the new-download sheet; false when its link field never shows.
    [[nodiscard]] bool openNewDownloadSheet();

    /// The first object named `name` under `scope` (the main window by default), in the QObject
    /// tree or the visual one: delegates and popups belong to the latter alone, other windows
    /// and models to the former. Null when there is none.
    [[nodiscard]] QObject *find(const QString &name, QObject *scope = nullptr) const;
    [[nodiscard]] QQuickItem *item(const QString &name, QObject *scope = nullptr) const;
    /// The first shown item under `root` whose text is `wanted`: menu titles and entries have no names.
    [[nodiscard]] static QQuickItem *itemWithText(QQuickItem *root, const QString &wanted);
    /// Opens the menu bar's menu titled `menu` with a click and clicks its entry `entry`; false
    /// when either never shows or the entry stays disabled.
    bool chooseFromMenu(const QString &menu, const QString &entry);
    /// Whether the item with `name` exists and is shown, its ancestors and window included.
    [[nodiscard]] bool isShown(const QString &name) const;
    [[nodiscard]] QString text(const QString &name) const;
    /// The dashboard's root item, or none on the start-failure screen.
    [[nodiscard]] QObject *dashboard() const;
    /// The dashboard's list of visible items.
    [[nodiscard]] VisibleItemsModel *visibleItems() const;

    /// Clicks the centre of `target` once pending changes are laid out, so the click lands
    /// where a person sees it; false, without a click, when it is not shown or disabled.
    bool click(QQuickItem *target, Qt::MouseButton button = Qt::LeftButton);
    /// Clicks the centre of the shown item with `name`.
    bool click(const QString &name, Qt::MouseButton button = Qt::LeftButton);
    /// Gives the item the keyboard focus and types `text` (plain ASCII) into it.
    void type(const QString &name, const QString &text);
    /// Presses `key` in the item with `name`, which gets the keyboard focus first.
    void press(const QString &name, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    /// Presses `key` in `window` (the main window by default), leaving its focus where it is.
    void pressInWindow(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QQuickWindow *window = nullptr);

    /// Emits the control's own signal, such as a button's "clicked" or a stepper's
    /// "valueModified", as its input would: for controls whose input is not what a test is about.
    /// Keys reach a second top-level window, such as Settings, once it has given an item the focus.
    void activate(const QString &name, const char *signal, QGenericArgument argument = QGenericArgument());

    /// A picture of the main window once pending changes are drawn.
    [[nodiscard]] QImage grab() const;

private:
    static bool isShown(const QQuickItem *target);
    static void focus(QQuickItem *target);
    static void activate(QQuickWindow *window);

    std::unique_ptr<AppState> m_state;
    std::unique_ptr<AppShell> m_shell;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};
