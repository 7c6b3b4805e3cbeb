#pragma once

#include "video/VideoProcessResult.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include <sys/types.h>

/// Runs one helper program (yt-dlp, ffprobe) as a child process and waits for it on the
/// caller's thread, while two threads of its own read the program's output.
///
/// A stop (cancellation, time-out, an endless output line) interrupts the program, terminates
/// it 2 s later and kills it 4 s after the stop; the signals go to the program's own process
/// group, so helpers it started itself stop with it. One run per instance: a stopped runner
/// keeps its reason.
class VideoProcess
{
public:
    using LineHandler = std::function<void(const QString &line)>;

    VideoProcess() = default;
    VideoProcess(const VideoProcess &) = delete;
    VideoProcess &operator=(const VideoProcess &) = delete;

    /// Starts `executable` with `arguments` (never through a shell) in `directory` (none: this process's
    /// current folder) and blocks until it has exited and both outputs are read to the end.
    /// Each standard-output line, without its line feed, goes to `onLine` on the reader's
    /// thread, in order. `timeout` in seconds arms a time-out when above 0. Any exit status is a
    /// result. Throws the first stop reason: CancellationError (nothing is started when
    /// `cancellation` is already requested), VideoError::timeout(), VideoError::invalidResponse()
    /// for a line past 16 MiB; FileError when the program cannot be started.
    [[nodiscard]] VideoProcessResult run(const QUrl &executable, const QStringList &arguments,
                                         const std::optional<QUrl> &directory, bool captureOutput, double timeout,
                                         std::stop_token cancellation, const LineHandler &onLine = {});

private:
    using Clock = std::chrono::steady_clock;

    struct ScheduledSignal
    {
        Clock::time_point due;
        int signal;
    };

    struct Pipes;
    class Readers;

    [[nodiscard]] static std::optional<Clock::time_point> deadline(double seconds);
    pid_t launch(const QString &program, const QStringList &arguments, const std::optional<QUrl> &directory,
                 const Pipes &pipes);
    void readStandardOutput(int descriptor, bool captureOutput, QByteArray &captured, const LineHandler &onLine);
    void readerFinished();
    void waitForExit(pid_t process);
    void superviseUntilDone(std::optional<Clock::time_point> timeoutAt);
    [[nodiscard]] VideoProcessResult finish(pid_t process, const QString &program, const Readers &readers);

    void stop(const std::exception_ptr &reason);
    void stopLocked(const std::exception_ptr &reason);
    void sendDueSignalsLocked(Clock::time_point now);
    [[nodiscard]] std::optional<Clock::time_point> nextDeadlineLocked(std::optional<Clock::time_point> timeoutAt) const;

    std::mutex m_lock;
    std::condition_variable m_changed;
    // Guarded by m_lock: the launched program until the run ends, and the first stop reason.
    std::optional<pid_t> m_process;
    std::exception_ptr m_stopError;
    // Guarded by m_lock: the run's progress as the supervising caller sees it.
    bool m_exited = false;
    int m_activeReaders = 0;
    std::vector<ScheduledSignal> m_scheduledSignals;
};
