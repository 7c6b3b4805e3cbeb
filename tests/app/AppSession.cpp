#include "AppSession.h"

#include "AppLauncher.h"
#include "VisibleItemsModel.h"

#include <QProcessEnvironment>
#include <QQuickItem>
#include <QTest>

AppSession::AppSession(const QString &dataPath)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DOWNLOAD_MANAGER_DATA_DIR"), dataPath);
    m_state = std::make_unique<AppState>(environment);
    m_shell = std::make_unique<AppShell>(m_state.get());
    // The welcome sheet would cover the window on a first start; its own tests open it.
    m_shell->finishWelcome();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_window = AppLauncher::load(*m_engine, *m_shell);
    if (m_window)
        (void)QTest::qWaitForWindowExposed(m_window);
}

AppSession::~AppSession()
{
    m_engine.reset();
    m_shell.reset();
    m_state.reset();
}

QObject *AppSession::dashboard() const
{
    return item(QStringLiteral("dashboard"));
}

namespace {

// Delegates belong to their view's visual tree, not to the QObject tree: walk the former.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

QQuickItem *AppSession::item(const QString &name, QObject *scope) const
{
    if (auto *root = qobject_cast<QQuickItem *>(scope))
        return findItem(root, name);
    // Popups such as the alert live in the window's overlay, which is part of this tree too.
    return m_window ? findItem(m_window->contentItem(), name) : nullptr;
}

void AppSession::click(QQuickItem *item, Qt::MouseButton button) const
{
    // Drawing a frame lays out pending changes, so the click lands where a person sees the item.
    (void)m_window->grabWindow();
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window, button, Qt::NoModifier, centre.toPoint());
}

VisibleItemsModel *AppSession::visibleItems() const
{
    QObject *root = dashboard();
    return root ? root->property("visibleItems").value<VisibleItemsModel *>() : nullptr;
}

QImage AppSession::grab() const
{
    // Long enough for the progress bars' short animations to end.
    QTest::qWait(400);
    return m_window->grabWindow();
}

bool AppSession::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}
