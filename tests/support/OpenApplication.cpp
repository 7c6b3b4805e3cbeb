#include "OpenApplication.h"

#include "AppLauncher.h"
#include "VisibleItemsModel.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

/// Names the program and picks the window's style and type before the first test, as the
/// program does before it opens its window.
class LauncherEnvironment : public testing::Environment
{
public:
    void SetUp() override { AppLauncher::configure(); }
};

const testing::Environment *const launcherEnvironment = testing::AddGlobalTestEnvironment(new LauncherEnvironment);

/// The first object named `name` at or below `root`, through both its visual children and its
/// QObject children; `seen` keeps an object that is in both trees from being walked twice.
QObject *findInBothTrees(QObject *root, const QString &name, QSet<QObject *> &seen)
{
    if (!root || seen.contains(root))
        return nullptr;
    seen.insert(root);
    if (root->objectName() == name)
        return root;
    QList<QObject *> next;
    if (auto *window = qobject_cast<QQuickWindow *>(root))
        next.append(window->contentItem());
    if (auto *item = qobject_cast<QQuickItem *>(root)) {
        const QList<QQuickItem *> children = item->childItems();
        next.append(QList<QObject *>(children.cbegin(), children.cend()));
    }
    next.append(root->children());
    for (QObject *child : std::as_const(next)) {
        if (QObject *found = findInBothTrees(child, name, seen))
            return found;
    }
    return nullptr;
}

} // namespace

OpenApplication::OpenApplication(const QString &dataFolder, Welcome welcome)
{
    QProcessEnvironment environment;
    environment.insert(u"DOWNLOAD_MANAGER_DATA_DIR"_s, dataFolder);
    m_state = std::make_unique<AppState>(environment);
    m_shell = std::make_unique<AppShell>(m_state.get());
    if (welcome == Welcome::done)
        m_shell->finishWelcome();
    m_engine = AppLauncher::createEngine();
    m_window = AppLauncher::load(*m_engine, *m_shell);
    if (m_window)
        (void)QTest::qWaitForWindowExposed(m_window);
}

OpenApplication::~OpenApplication()
{
    m_engine.reset();
    m_shell.reset();
    m_state.reset();
    // The scene graph hands its textures over for deletion on the event loop's next turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void OpenApplication::setDownloadFolder(const QString &folder)
{
    DownloadSettings settings = engine().settings();
    settings.directory = QUrl::fromLocalFile(folder);
    engine().updateSettings(settings);
}

bool OpenApplication::openNewDownloadSheet()
{
    m_shell->requestNewDownload();
    return waitUntil([this] { return isShown(u"linkField"_s); });
}

QObject *OpenApplication::find(const QString &name, QObject *scope) const
{
    QObject *root = scope ? scope : m_window;
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    // The QObject tree first, as the controls of the sheets and the other windows stand in it;
    // then the visual tree, where delegates and popups stand outside it.
    if (QObject *found = root->findChild<QObject *>(name))
        return found;
    QSet<QObject *> seen;
    return findInBothTrees(root, name, seen);
}

QQuickItem *OpenApplication::item(const QString &name, QObject *scope) const
{
    return qobject_cast<QQuickItem *>(find(name, scope));
}

QQuickItem *OpenApplication::itemWithText(QQuickItem *root, const QString &wanted)
{
    if (!root)
        return nullptr;
    if (root->isVisible() && root->property("text").toString() == wanted)
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = itemWithText(child, wanted))
            return found;
    }
    return nullptr;
}

bool OpenApplication::chooseFromMenu(const QString &menu, const QString &entry)
{
    if (!click(itemWithText(item(u"menuBar"_s), menu)))
        return false;
    QQuickItem *shown = nullptr;
    // An entry can be enabled a moment after its menu opens, as the update check's is.
    return waitUntil([&] {
               shown = itemWithText(m_window->contentItem(), entry);
               return shown && shown->isEnabled();
           })
        && click(shown);
}

bool OpenApplication::isShown(const QQuickItem *target)
{
    return target && target->isVisible() && target->window() && target->window()->isVisible();
}

bool OpenApplication::isShown(const QString &name) const
{
    return isShown(item(name));
}

QString OpenApplication::text(const QString &name) const
{
    const QObject *found = find(name);
    return found ? found->property("text").toString() : QString();
}

QObject *OpenApplication::dashboard() const
{
    return find(u"dashboard"_s);
}

VisibleItemsModel *OpenApplication::visibleItems() const
{
    const QObject *root = dashboard();
    return root ? root->property("visibleItems").value<VisibleItemsModel *>() : nullptr;
}

bool OpenApplication::click(QQuickItem *target, Qt::MouseButton button)
{
    if (!isShown(target) || !target->isEnabled())
        return false;
    QQuickWindow *window = target->window();
    (void)QTest::qWaitForWindowExposed(window);
    // Drawing a frame lays out pending changes, so the click lands where a person sees the item.
    (void)window->grabWindow();
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window, button, Qt::NoModifier, centre.toPoint());
    return true;
}

bool OpenApplication::click(const QString &name, Qt::MouseButton button)
{
    return click(item(name), button);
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
    target->forceActiveFocus();
}

void OpenApplication::type(const QString &name, const QString &text)
{
    QQuickItem *target = item(name);
    focus(target);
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
    QQuickWindow *target = window ? window : m_window;
    activate(target);
    QTest::keyClick(target, key, modifiers);
}

void OpenApplication::activate(const QString &name, const char *signal, QGenericArgument argument)
{
    QObject *target = find(name);
    QMetaObject::invokeMethod(target, signal, argument);
}

QImage OpenApplication::grab() const
{
    // Long enough for the progress bars' short animations to end.
    QTest::qWait(400);
    return m_window->grabWindow();
}
