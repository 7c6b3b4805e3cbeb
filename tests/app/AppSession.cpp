#include "AppSession.h"

#include "AppLauncher.h"

#include <QProcessEnvironment>
#include <QTest>

AppSession::AppSession(const QString &dataPath)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DOWNLOAD_MANAGER_DATA_DIR"), dataPath);
    m_state = std::make_unique<AppState>(environment);
    m_shell = std::make_unique<AppShell>(m_state.get());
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
    return find(QStringLiteral("dashboard"));
}

QObject *AppSession::find(const QString &name) const
{
    return m_window ? m_window->findChild<QObject *>(name) : nullptr;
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
