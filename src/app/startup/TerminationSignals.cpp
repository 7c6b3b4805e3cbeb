/*
 * A self-pipe turns SIGTERM and SIGINT into a quit. The handler writes the signal number as one
 * byte into a non-blocking pipe. A socket notifier on the read end wakes the event loop, `read`
 * drains the pipe and emits `received`, and a queued connection turns that into the application's
 * quit. The handler finds the pipe through the file-level `writeEnd`, so only one object can be
 * served at a time.
 */
#include "TerminationSignals.h"

#include <QCoreApplication>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array handled{SIGTERM, SIGINT};
int writeEnd = -1;

void notify(int signal)
{
    // Only async-signal-safe calls here: one write, errno left as it was.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    // The pipe is non-blocking, so when it is full the byte is dropped and the handler does not
    // block.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    // If the pipe cannot be made, it stays at -1 and no handler is installed; the destructor then
    // sees -1 and does nothing.
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // This is set before the handlers go in, so that a signal arriving right after `sigaction`
    // finds the pipe.
    writeEnd = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::read);
    struct sigaction action
    {
    };
    action.sa_handler = notify;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : handled)
        ::sigaction(signal, &action, nullptr);
    // Queued, so a signal received before the event loop runs is acted on once it does.
    connect(this, &TerminationSignals::received, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

TerminationSignals::~TerminationSignals()
{
    if (m_pipe[0] < 0)
        return;
    for (const int signal : handled)
        ::signal(signal, SIG_DFL);
    // The default handlers are back before the pipe closes, so the handler never writes to a
    // closed descriptor.
    writeEnd = -1;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void TerminationSignals::read()
{
    unsigned char byte = 0;
    // The pipe is non-blocking, so once it is empty the read fails instead of waiting, which ends
    // the drain.
    while (::read(m_pipe[0], &byte, 1) == 1)
        emit received(byte);
}
