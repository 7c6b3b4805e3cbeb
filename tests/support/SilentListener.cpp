/*
 * Opens a loopback TCP socket on a port the kernel picks and listens on it without ever calling
 * accept. A client's connection therefore waits in the backlog, and its request is never read.
 * poll shows whether a connection is pending. closedPort binds a socket and closes it at once to
 * obtain a port where nothing listens.
 */
#include "SilentListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

/// A TCP socket bound to 127.0.0.1 on a free port.
int boundSocket(quint16 &port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        throw std::runtime_error("Cannot make a socket.");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding to port 0, left by the zero-initialised address, lets the kernel pick; getsockname
    // then reads back the chosen port.
    socklen_t length = sizeof address;
    if (::bind(socket, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(socket);
        throw std::runtime_error("Cannot bind a socket to 127.0.0.1.");
    }
    port = ntohs(address.sin_port);
    return socket;
}

} // namespace

SilentListener::SilentListener()
{
    m_socket = boundSocket(m_port);
    if (::listen(m_socket, 16) != 0)
        throw std::runtime_error("Cannot listen on 127.0.0.1.");
}

SilentListener::~SilentListener()
{
    ::close(m_socket);
}

QUrl SilentListener::url(const QString &path, const QString &scheme) const
{
    return QUrl(scheme + QStringLiteral("://127.0.0.1:") + QString::number(m_port) + path);
}

bool SilentListener::waitForConnection(std::chrono::milliseconds timeout) const
{
    pollfd waiting{m_socket, POLLIN, 0};
    // A listening socket becomes readable when a connection is waiting to be accepted; poll
    // returns 0 on timeout.
    return ::poll(&waiting, 1, int(timeout.count())) == 1;
}

quint16 SilentListener::closedPort()
{
    quint16 port = 0;
    ::close(boundSocket(port));
    return port;
}
