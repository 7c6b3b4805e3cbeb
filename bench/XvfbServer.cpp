/*
 * Runs Xvfb for the object's lifetime: it learns the display number from the server's first output
 * line, and the destructor stops the server, killing it if it lingers.
 */
#include "XvfbServer.h"

XvfbServer::XvfbServer(int width, int height)
{
    // The server picks a free display and writes its number to the descriptor named.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(width).arg(height), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
    if (!m_server.waitForStarted(10'000))
        return;
    // Waits for a whole line; 30 s without data leaves the display empty.
    while (!m_server.canReadLine() && m_server.waitForReadyRead(30'000)) {}
    const QByteArray number = m_server.readLine().trimmed();
    if (!number.isEmpty())
        m_display = u':' + QString::fromLatin1(number);
}

XvfbServer::~XvfbServer()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(10'000))
        m_server.kill();
    m_server.waitForFinished(10'000);
}
