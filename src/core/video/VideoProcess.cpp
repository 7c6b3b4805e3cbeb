#include "video/VideoProcess.h"

#include "errors/CancellationError.h"
#include "errors/FileError.h"
#include "errors/VideoError.h"
#include "video/VideoLog.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr qsizetype chunkSize = 16384;
constexpr qsizetype lineLimit = 16 * 1024 * 1024;
constexpr qsizetype captureLimit = 16 * 1024 * 1024;
constexpr qsizetype errorTailLimit = 64 * 1024;
constexpr auto terminateDelay = 2s;
constexpr auto killDelay = 4s;
// Far beyond any real time-out, and small enough to add to the clock without overflow.
constexpr double longestTimeout = 1e9;

/// One read of up to a chunk; none at the end of the stream or on an error.
std::optional<QByteArray> readAvailable(int descriptor)
{
    QByteArray chunk(chunkSize, Qt::Uninitialized);
    ssize_t count = 0;
    do {
        count = ::read(descriptor, chunk.data(), static_cast<size_t>(chunk.size()));
    } while (count < 0 && errno == EINTR);
    if (count <= 0) {
        return std::nullopt;
    }
    chunk.truncate(count);
    return chunk;
}

/// Hands every complete line of `pending` to `onLine` and keeps the rest; the first `scanned`
/// bytes are known to hold no line feed.
void deliverLines(QByteArray &pending, qsizetype scanned, const VideoProcess::LineHandler &onLine)
{
    qsizetype lineStart = 0;
    for (qsizetype lineEnd = pending.indexOf('\n', scanned); lineEnd >= 0; lineEnd = pending.indexOf('\n', lineStart)) {
        if (onLine) {
            onLine(QString::fromUtf8(QByteArrayView(pending).sliced(lineStart, lineEnd - lineStart)));
        }
        lineStart = lineEnd + 1;
    }
    pending.remove(0, lineStart);
}

void appendToTail(QByteArray &tail, const QByteArray &chunk)
{
    tail.append(chunk);
    if (tail.size() > errorTailLimit) {
        tail.remove(0, tail.size() - errorTailLimit);
    }
}

/// The environment of every helper: ours, with a fixed search path that starts at the
/// helper's own folder, and unbuffered Python output so lines arrive as they are written.
QStringList helperEnvironment(const QString &program)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"),
                       QFileInfo(program).absolutePath() + QStringLiteral(":/usr/bin:/bin:/usr/sbin:/sbin"));
    environment.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    return environment.toStringList();
}

/// A null-terminated array of C strings for exec, owning its text.
class CStringArray
{
public:
    explicit CStringArray(const QList<QByteArray> &texts)
        : m_texts(texts)
    {
        for (QByteArray &text : m_texts) {
            m_pointers.push_back(text.data());
        }
        m_pointers.push_back(nullptr);
    }

    [[nodiscard]] char *const *data() const { return m_pointers.data(); }

private:
    QList<QByteArray> m_texts;
    std::vector<char *> m_pointers;
};

QList<QByteArray> encoded(const QStringList &texts)
{
    QList<QByteArray> bytes;
    for (const QString &text : texts) {
        bytes.append(text.toUtf8());
    }
    return bytes;
}

/// The spawn options: a process group of its own, so that a stop reaches the helpers it
/// starts; and the signals a stop uses at their defaults, whatever this process ignores or blocks.
class SpawnAttributes
{
public:
    SpawnAttributes()
    {
        posix_spawnattr_init(&m_attributes);
        sigset_t unblocked;
        sigemptyset(&unblocked);
        posix_spawnattr_setsigmask(&m_attributes, &unblocked);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (const int signal : {SIGINT, SIGTERM, SIGPIPE}) {
            sigaddset(&defaults, signal);
        }
        posix_spawnattr_setsigdefault(&m_attributes, &defaults);
        posix_spawnattr_setpgroup(&m_attributes, 0);
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_attributes); }
    SpawnAttributes(const SpawnAttributes &) = delete;
    SpawnAttributes &operator=(const SpawnAttributes &) = delete;

    [[nodiscard]] const posix_spawnattr_t *get() const { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

/// The child's standard streams (nothing to read, the two pipes to write to) and its folder.
class SpawnFileActions
{
public:
    SpawnFileActions(int outputPipe, int errorPipe, const std::optional<QUrl> &directory)
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&m_actions, outputPipe, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&m_actions, errorPipe, STDERR_FILENO);
        if (directory) {
            posix_spawn_file_actions_addchdir_np(&m_actions, QFile::encodeName(directory->toLocalFile()).constData());
        }
    }
    ~SpawnFileActions() { posix_spawn_file_actions_destroy(&m_actions); }
    SpawnFileActions(const SpawnFileActions &) = delete;
    SpawnFileActions &operator=(const SpawnFileActions &) = delete;

    [[nodiscard]] const posix_spawn_file_actions_t *get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

/// The wait status of the ended program; none when it cannot be had (errno tells why).
std::optional<int> reap(pid_t process)
{
    int waitStatus = 0;
    pid_t reaped = 0;
    do {
        reaped = ::waitpid(process, &waitStatus, 0);
    } while (reaped < 0 && errno == EINTR);
    return reaped == process ? std::optional<int>(waitStatus) : std::nullopt;
}

int terminationStatus(int waitStatus)
{
    return WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : WEXITSTATUS(waitStatus);
}

} // namespace

/// The two output pipes. Their ends are closed on exec, so that no other child started at the
/// same time inherits them; each reader closes its reading end when it is done.
struct VideoProcess::Pipes
{
    int standardOutput[2] = {-1, -1};
    int standardError[2] = {-1, -1};

    explicit Pipes(const QString &program)
    {
        if (::pipe2(standardOutput, O_CLOEXEC) != 0 || ::pipe2(standardError, O_CLOEXEC) != 0) {
            const FileError error = FileError::fromErrno(program);
            closeAll();
            throw error;
        }
    }
    ~Pipes() { closeAll(); }
    Pipes(const Pipes &) = delete;
    Pipes &operator=(const Pipes &) = delete;

    void closeWritingEnds()
    {
        close(standardOutput[1]);
        close(standardError[1]);
    }

    /// Hands a reading end over to its reader, which closes it.
    static int take(int (&pipe)[2]) { return std::exchange(pipe[0], -1); }

private:
    static void close(int &descriptor)
    {
        if (descriptor >= 0) {
            ::close(std::exchange(descriptor, -1));
        }
    }

    void closeAll()
    {
        for (int *descriptor : {&standardOutput[0], &standardOutput[1], &standardError[0], &standardError[1]}) {
            close(*descriptor);
        }
    }
};

/// The two output readers of one run, each on a thread of its own until its stream ends.
class VideoProcess::Readers
{
public:
    Readers(VideoProcess &process, Pipes &pipes, bool captureOutput, const LineHandler &onLine)
        : m_output([&process, descriptor = Pipes::take(pipes.standardOutput), captureOutput, &onLine, this] {
            process.readStandardOutput(descriptor, captureOutput, m_captured, onLine);
            ::close(descriptor);
            process.readerFinished();
        })
        , m_error([&process, descriptor = Pipes::take(pipes.standardError), this] {
            while (const std::optional<QByteArray> chunk = readAvailable(descriptor)) {
                appendToTail(m_errorTail, *chunk);
            }
            ::close(descriptor);
            process.readerFinished();
        })
    {
    }

    /// Waits for both readers; their output is complete from then on.
    void join()
    {
        m_output.join();
        m_error.join();
    }

    [[nodiscard]] const QByteArray &captured() const { return m_captured; }
    [[nodiscard]] const QByteArray &errorTail() const { return m_errorTail; }

private:
    // Declared before the threads, so that they exist before the readers write to them.
    QByteArray m_captured;
    QByteArray m_errorTail;
    std::jthread m_output;
    std::jthread m_error;
};

VideoProcessResult VideoProcess::run(const QUrl &executable, const QStringList &arguments,
                                     const std::optional<QUrl> &directory, bool captureOutput, double timeout,
                                     std::stop_token cancellation, const LineHandler &onLine)
{
    const std::stop_callback onCancel(cancellation, [this] { stop(std::make_exception_ptr(CancellationError())); });
    const QString program = executable.toLocalFile();
    qCDebug(videoLog) << "running" << program << arguments;
    Pipes pipes(program);
    const pid_t process = launch(program, arguments, directory, pipes);
    const std::optional<Clock::time_point> timeoutAt = deadline(timeout);
    pipes.closeWritingEnds();

    Readers readers(*this, pipes, captureOutput, onLine);
    std::jthread exitWatcher([this, process] { waitForExit(process); });
    superviseUntilDone(timeoutAt);
    readers.join();
    exitWatcher.join();
    VideoProcessResult result = finish(process, program, readers);
    qCDebug(videoLog) << program << "ended with status" << result.status;
    return result;
}

/// The moment a time-out of `seconds` from now expires; none when `seconds` arms none.
std::optional<VideoProcess::Clock::time_point> VideoProcess::deadline(double seconds)
{
    if (!(seconds > 0)) {
        return std::nullopt;
    }
    return Clock::now()
        + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::min(seconds, longestTimeout)));
}

/// Ends a run whose program has exited and whose output is read: its result, or its first stop reason.
VideoProcessResult VideoProcess::finish(pid_t process, const QString &program, const Readers &readers)
{
    std::exception_ptr stopError;
    {
        const std::lock_guard guard(m_lock);
        m_process.reset();
        m_scheduledSignals.clear();
        stopError = m_stopError;
    }
    // The program stayed a zombie until now, so every signal sent reached our own process group.
    const std::optional<int> waitStatus = reap(process);
    if (stopError) {
        std::rethrow_exception(stopError);
    }
    if (!waitStatus) {
        throw FileError::fromErrno(program);
    }
    return VideoProcessResult{terminationStatus(*waitStatus), readers.captured(),
                              QString::fromUtf8(readers.errorTail())};
}

pid_t VideoProcess::launch(const QString &program, const QStringList &arguments, const std::optional<QUrl> &directory,
                           const Pipes &pipes)
{
    const SpawnFileActions actions(pipes.standardOutput[1], pipes.standardError[1], directory);
    const SpawnAttributes attributes;
    const QByteArray path = QFile::encodeName(program);
    const CStringArray argv(QList<QByteArray>{path} + encoded(arguments));
    const CStringArray envp(encoded(helperEnvironment(program)));

    // Launching under the lock settles the race with a stop: either the stop finds the process
    // and interrupts it, or the launch finds the stop reason and starts nothing.
    const std::lock_guard guard(m_lock);
    if (m_stopError) {
        std::rethrow_exception(m_stopError);
    }
    pid_t process = 0;
    if (const int failure =
            posix_spawn(&process, path.constData(), actions.get(), attributes.get(), argv.data(), envp.data())) {
        throw FileError(failure, program);
    }
    m_process = process;
    m_exited = false;
    m_activeReaders = 2;
    return process;
}

void VideoProcess::readStandardOutput(int descriptor, bool captureOutput, QByteArray &captured,
                                      const LineHandler &onLine)
{
    QByteArray pending;
    try {
        while (const std::optional<QByteArray> chunk = readAvailable(descriptor)) {
            if (captureOutput && captured.size() < captureLimit) {
                captured.append(*chunk);
            }
            const qsizetype scanned = pending.size();
            pending.append(*chunk);
            deliverLines(pending, scanned, onLine);
            if (pending.size() > lineLimit) {
                stop(std::make_exception_ptr(VideoError::invalidResponse()));
                break;
            }
        }
        if (!pending.isEmpty() && onLine) {
            onLine(QString::fromUtf8(pending));
        }
    } catch (...) {
        // A failing line handler ends the run with its error, like any other stop.
        stop(std::current_exception());
    }
}

void VideoProcess::readerFinished()
{
    const std::lock_guard guard(m_lock);
    --m_activeReaders;
    m_changed.notify_all();
}

/// Waits for the program to end without reaping it: its process group stays ours to signal.
void VideoProcess::waitForExit(pid_t process)
{
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(process), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {}
    const std::lock_guard guard(m_lock);
    m_exited = true;
    m_changed.notify_all();
}

/// Serves the time-out and the stop signals until the program has exited and both readers are done.
void VideoProcess::superviseUntilDone(std::optional<Clock::time_point> timeoutAt)
{
    std::unique_lock lock(m_lock);
    while (!m_exited || m_activeReaders > 0) {
        const Clock::time_point now = Clock::now();
        if (timeoutAt && now >= *timeoutAt) {
            timeoutAt.reset();
            stopLocked(std::make_exception_ptr(VideoError::timeout()));
        }
        sendDueSignalsLocked(now);
        if (const std::optional<Clock::time_point> next = nextDeadlineLocked(timeoutAt)) {
            m_changed.wait_until(lock, *next);
        } else {
            m_changed.wait(lock);
        }
    }
}

void VideoProcess::stop(const std::exception_ptr &reason)
{
    const std::lock_guard guard(m_lock);
    stopLocked(reason);
}

void VideoProcess::stopLocked(const std::exception_ptr &reason)
{
    if (!m_stopError) {
        m_stopError = reason;
    }
    if (!m_process) {
        return;
    }
    ::kill(-*m_process, SIGINT);
    const Clock::time_point now = Clock::now();
    m_scheduledSignals.push_back({now + terminateDelay, SIGTERM});
    m_scheduledSignals.push_back({now + killDelay, SIGKILL});
    m_changed.notify_all();
}

void VideoProcess::sendDueSignalsLocked(Clock::time_point now)
{
    std::erase_if(m_scheduledSignals, [this, now](const ScheduledSignal &scheduled) {
        if (scheduled.due > now) {
            return false;
        }
        ::kill(-*m_process, scheduled.signal);
        return true;
    });
}

std::optional<VideoProcess::Clock::time_point>
VideoProcess::nextDeadlineLocked(std::optional<Clock::time_point> timeoutAt) const
{
    std::optional<Clock::time_point> next = timeoutAt;
    for (const ScheduledSignal &scheduled : m_scheduledSignals) {
        if (!next || scheduled.due < *next) {
            next = scheduled.due;
        }
    }
    return next;
}
