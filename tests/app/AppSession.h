#pragma once

#include "AppShell.h"
#include "AppState.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <functional>
#include <memory>

/// Orvella's window as the program opens it, on a chosen data folder: the state, the shell
/// and the QML engine, torn down in the reverse order.
class AppSession
{
public:
    explicit AppSession(const QString &dataPath);
    ~AppSession();

    [[nodiscard]] AppState &state() { return *m_state; }
    [[nodiscard]] AppShell &shell() { return *m_shell; }
    [[nodiscard]] QQuickWindow *window() const { return m_window; }
    /// The dashboard's root item, or none on the start-failure screen.
    [[nodiscard]] QObject *dashboard() const;
    /// The first item of the window named `name` that lies under `scope` (the whole window by default).
    [[nodiscard]] class QQuickItem *item(const QString &name, QObject *scope = nullptr) const;
    /// Clicks the middle of `item` with the left button (or `button`).
    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton) const;
    /// The dashboard's list of visible items.
    [[nodiscard]] class VisibleItemsModel *visibleItems() const;
    /// A picture of the window once pending changes are drawn.
    [[nodiscard]] QImage grab() const;

    /// Runs the event loop until `condition` holds; false after a generous deadline.
    [[nodiscard]] static bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 60'000);

private:
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<AppShell> m_shell;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};
