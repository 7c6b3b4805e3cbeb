#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <chrono>

/// A TCP socket listening on 127.0.0.1 that never accepts and never answers: a client's
/// connection stands, and its request waits for a response that never comes. Also shows
/// whether anyone connected at all.
class SilentListener
{
public:
    SilentListener();
    ~SilentListener();

    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;

    [[nodiscard]] quint16 port() const { return m_port; }
    /// "<scheme>://127.0.0.1:<port><path>".
    [[nodiscard]] QUrl url(const QString &path, const QString &scheme = QStringLiteral("http")) const;
    /// Waits until a connection is waiting to be accepted; false when `timeout` passes first.
    [[nodiscard]] bool waitForConnection(std::chrono::milliseconds timeout) const;

    /// A port on 127.0.0.1 where nothing listens: a connection there is refused.
    [[nodiscard]] static quint16 closedPort();

private:
    int m_socket = -1;
    quint16 m_port = 0;
};
