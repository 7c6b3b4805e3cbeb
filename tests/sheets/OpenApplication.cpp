/*
 * Starts the application on a given data folder by building its state, its shell and its QML
 * engine in that order, loading the main window and waiting for it to be exposed. Lookups go by
 * object name: find searches the main window and its descendants, and item, isShown, text and
 * click all build on it. Keyboard helpers first make the target window active and wait for it to
 * give some item the focus, then send keys. waitUntil lets the event loop run while it polls a
 * condition. The destructor releases the three owned objects in reverse order and then flushes
 * deferred deletions.
 */
#include "OpenApplication.h"

#include "AppLauncher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QTest>

using namespace Qt::StringLiterals;

OpenApplication::OpenApplication(const QString &dataFolder)
{
    QProcessEnvironment environment;
    // The environment starts empty, so the state receives only this one variable and nothing from
    // the test process's own environment.
    environment.insert(u"DOWNLOAD_MANAGER_DATA_DIR"_s, dataFolder);
    m_state = std::make_unique<AppState>(environment);
    // The shell is given a raw pointer to the state, which is why the destructor releases the
    // shell before the state.
    m_shell = std::make_unique<AppShell>(m_state.get());
    m_engine = std::make_unique<QQmlApplicationEngine>();
    // The window is null when loading fails, and find then reports nothing for every name.
    m_window = AppLauncher::load(*m_engine, *m_shell);
    if (m_window)
        (void)QTest::qWaitForWindowExposed(m_window);
}

OpenApplication::~OpenApplication()
{
    // The engine was loaded against the shell, so it is released first, before the shell and the
    // state that the shell points to.
    m_engine.reset();
    m_shell.reset();
    m_state.reset();
    // The scene graph hands its textures over for deletion on the event loop's next turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QObject *OpenApplication::find(const QString &name) const
{
    if (!m_window)
        return nullptr;
    // findChild searches only descendants, so the window's own name is compared here first.
    if (m_window->objectName() == name)
        return m_window;
    return m_window->findChild<QObject *>(name);
}

QQuickItem *OpenApplication::item(const QString &name) const
{
    // The cast gives null both when nothing has the name and when the object is not an item, such
    // as a window.
    return qobject_cast<QQuickItem *>(find(name));
}

bool OpenApplication::isShown(const QString &name) const
{
    const QQuickItem *found = item(name);
    // An item's visibility already includes its ancestors, and the window check makes an item in a
    // closed window count as hidden.
    return found && found->isVisible() && found->window() && found->window()->isVisible();
}

QString OpenApplication::text(const QString &name) const
{
    const QObject *found = find(name);
    // An object without a "text" property yields an empty string, the same result as a name that
    // is not found.
    return found ? found->property("text").toString() : QString();
}

bool OpenApplication::click(const QString &name)
{
    QQuickItem *target = item(name);
    // isShown is tested before target is used, so a missing item returns false rather than being
    // dereferenced.
    if (!isShown(name) || !target->isEnabled())
        return false;
    // Centre in scene coordinates, which a QQuickWindow uses as its window coordinates: an 80×30
    // item at scene position (100, 200) is clicked at (140, 215).
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    (void)QTest::qWaitForWindowExposed(target->window());
    QTest::mouseClick(target->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

void OpenApplication::activate(QQuickWindow *window)
{
    // Keys reach only the active window's focused item, and its shortcuts; the window hands
    // its items the focus a moment after it became active.
    if (!window->isActive()) {
        window->requestActivate();
        (void)QTest::qWaitForWindowActive(window);
    }
    (void)waitUntil([window] { return window->activeFocusItem() != nullptr; });
}

void OpenApplication::focus(QQuickItem *target)
{
    activate(target->window());
    // The window is activated first, because focus in an inactive window does not receive the
    // keys.
    target->forceActiveFocus();
}

void OpenApplication::type(const QString &name, const QString &text)
{
    QQuickItem *target = item(name);
    focus(target);
    // Each character is sent as its Latin-1 code; a character outside Latin-1 becomes 0.
    for (const QChar character : text)
        QTest::keyClick(target->window(), character.toLatin1());
}

void OpenApplication::press(const QString &name, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QQuickItem *target = item(name);
    focus(target);
    QTest::keyClick(target->window(), key, modifiers);
}

void OpenApplication::pressInWindow(Qt::Key key, Qt::KeyboardModifiers modifiers, QQuickWindow *window)
{
    // Null selects the main window.
    QQuickWindow *target = window ? window : m_window;
    activate(target);
    QTest::keyClick(target, key, modifiers);
}

bool OpenApplication::waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    // The condition is tested before the deadline, so one that already holds returns true at once
    // without running the event loop.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Each 10 ms wait processes events, so timers, queued signals and network replies advance
        // between checks.
        QTest::qWait(10);
    }
    return true;
}

void OpenApplication::activate(const QString &name, const char *signal, QGenericArgument argument)
{
    QObject *target = find(name);
    // The signal is invoked by name, with either no argument or the single one given.
    QMetaObject::invokeMethod(target, signal, argument);
}
