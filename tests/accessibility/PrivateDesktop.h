#pragma once

#include <QByteArray>
#include <sys/types.h>

/// A desktop of the test program's own, started before its application so that Qt connects to
/// it: an X server without a screen (Xvfb) and a session bus whose accessibility bus
/// (at-spi2-core's, started by the session bus on the first request for it) is the one a screen
/// reader reads. The window is drawn through X there, the way Qt's bridge to that bus serves it.
/// Both servers end with the object.
class PrivateDesktop
{
public:
    PrivateDesktop();
    ~PrivateDesktop();
    PrivateDesktop(const PrivateDesktop &) = delete;
    PrivateDesktop &operator=(const PrivateDesktop &) = delete;

private:
    /// A started server and the first line it printed, which names where it listens.
    struct Server
    {
        pid_t pid = -1;
        /// Kept open while the server runs, so that a later line it writes finds a reader.
        int output = -1;
        QByteArray firstLine;
    };
    static Server start(const char *const arguments[]);
    static void stop(Server &server);

    Server m_display;
    Server m_bus;
};
