#include "PrivateDesktop.h"

#include <QtGlobal>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A loaded machine starts a server in well under this; a server that never speaks is broken.
constexpr int startDeadlineMs = 60'000;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "PrivateDesktop: %s\n", what);
    std::exit(1);
}

} // namespace

PrivateDesktop::PrivateDesktop()
{
    // Xvfb writes the number of the display it took to the descriptor given: its standard output.
    static const char *const display[] = {"Xvfb",         "-displayfd", "1",   "-screen", "0",
                                          "1600x1000x24", "-nolisten",  "tcp", nullptr};
    static const char *const bus[] = {"dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr};
    m_display = start(display);
    m_bus = start(bus);
    qputenv("DISPLAY", ':' + m_display.firstLine);
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.firstLine);
    qunsetenv("AT_SPI_BUS_ADDRESS");
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Qt serves the accessibility bus only while the desktop says a reader is on; this desktop
    // has none but the tests.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
}

PrivateDesktop::~PrivateDesktop()
{
    stop(m_bus);
    stop(m_display);
}

PrivateDesktop::Server PrivateDesktop::start(const char *const arguments[])
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        fail("no pipe");
    Server server;
    server.pid = fork();
    if (server.pid < 0)
        fail("no process");
    if (server.pid == 0) {
        // The server ends with the test program, even one that crashed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execvp(arguments[0], const_cast<char *const *>(arguments));
        std::fprintf(stderr, "PrivateDesktop: cannot run %s (scripts/setup installs it)\n", arguments[0]);
        _exit(127);
    }
    close(pipeEnds[1]);
    pollfd output{pipeEnds[0], POLLIN, 0};
    char character = 0;
    while (poll(&output, 1, startDeadlineMs) == 1 && read(pipeEnds[0], &character, 1) == 1 && character != '\n')
        server.firstLine.append(character);
    server.output = pipeEnds[0];
    if (character != '\n' || server.firstLine.isEmpty())
        fail(arguments[0]);
    return server;
}

void PrivateDesktop::stop(Server &server)
{
    if (server.pid <= 0)
        return;
    kill(server.pid, SIGTERM);
    waitpid(server.pid, nullptr, 0);
    close(server.output);
    server.pid = -1;
}
