#include "video/VideoProcess.h"

#include "errors/CancellationError.h"
#include "errors/FileError.h"
#include "ShellScript.h"
#include "Thrown.h"
#include "errors/VideoError.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <optional>
#include <stop_token>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr qsizetype mebibyte = 1024 * 1024;
// Generous for a loaded machine, and still far below the minute that the sleeping children wait.
constexpr auto patience = 30s;

/// Small programs for the runner to start, written as shell scripts into a folder of their own.
class Programs
{
public:
    Programs() { EXPECT_TRUE(m_folder.isValid()); }

    [[nodiscard]] QUrl script(const QString &name, const QByteArray &body) const
    {
        return writeShellScript(file(name), QString::fromUtf8(body));
    }

    [[nodiscard]] QString file(const QString &name) const { return m_folder.filePath(name); }
    [[nodiscard]] QUrl folder() const { return QUrl::fromLocalFile(m_folder.path()); }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    [[nodiscard]] QByteArray read(const QString &name) const
    {
        QFile file(this->file(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_folder;
};

struct Launch
{
    QStringList arguments;
    std::optional<QUrl> directory;
    bool captureOutput = false;
    double timeout = 0;
    /// Sees every line as it arrives, on the reader's thread.
    std::function<void(const QString &)> watch;
};

/// One finished run: its result or error, the lines handed over and how long it took.
struct Outcome
{
    std::optional<VideoProcessResult> result;
    std::exception_ptr error;
    QStringList lines;
    std::thread::id lineThread;
    Seconds elapsed{};

    template <typename Error>
    [[nodiscard]] std::optional<Error> errorOf() const
    {
        return error ? thrown<Error>([this] { std::rethrow_exception(error); }) : std::nullopt;
    }
};

Outcome runProgram(const QUrl &program, const Launch &launch = {}, std::stop_token cancellation = {})
{
    Outcome outcome;
    const auto started = Clock::now();
    VideoProcess process;
    try {
        outcome.result = process.run(program, launch.arguments, launch.directory, launch.captureOutput, launch.timeout,
                                     cancellation, [&outcome, &launch](const QString &line) {
                                         outcome.lines.append(line);
                                         outcome.lineThread = std::this_thread::get_id();
                                         if (launch.watch) {
                                             launch.watch(line);
                                         }
                                     });
    } catch (...) {
        outcome.error = std::current_exception();
    }
    outcome.elapsed = Clock::now() - started;
    return outcome;
}

/// A run on a thread of its own that the test can cancel once the child has printed `signal`.
class BackgroundRun
{
public:
    BackgroundRun(const QUrl &program, const QString &signal, Launch launch = {})
    {
        launch.watch = [this, signal](const QString &line) {
            if (line == signal && !m_seen) {
                m_seen = true;
                m_signalled.set_value();
            }
        };
        m_outcome = std::async(std::launch::async, [program, launch, token = m_stop.get_token()] {
            return runProgram(program, launch, token);
        });
    }

    [[nodiscard]] bool waitForSignal()
    {
        return m_signalled.get_future().wait_for(patience) == std::future_status::ready;
    }
    void cancel() { m_stop.request_stop(); }

    [[nodiscard]] Outcome finish()
    {
        EXPECT_EQ(m_outcome.wait_for(patience), std::future_status::ready) << "the run did not end";
        return m_outcome.get();
    }

private:
    std::stop_source m_stop;
    std::promise<void> m_signalled;
    bool m_seen = false; // only the reader's thread touches it
    std::future<Outcome> m_outcome;
};

TEST(VideoProcessTest, HandsOverLinesStatusAndOutputs)
{
    const Programs programs;
    struct Case
    {
        const char *name;
        QByteArray body;
        bool captureOutput;
        QStringList lines;
        int status;
        QByteArray standardOutput;
        QString standardError;
    };
    const QList<Case> cases = {
        {"three lines", "printf 'one\\ntwo\\nthree\\n'", false, {"one", "two", "three"}, 0, {}, {}},
        {"captured", "printf 'one\\ntwo\\n'", true, {"one", "two"}, 0, "one\ntwo\n", {}},
        {"last line without a line feed", "printf 'first\\nlast'", false, {"first", "last"}, 0, {}, {}},
        {"empty lines and a carriage return", "printf '\\n\\nend\\r\\n'", false, {"", "", "end\r"}, 0, {}, {}},
        {"invalid UTF-8", "printf 'a\\377b\\n'", false, {QStringLiteral("a\uFFFDb")}, 0, {}, {}},
        {"status 1 is a result",
         "echo partial; echo 'ERROR: no' >&2; exit 1",
         true,
         {"partial"},
         1,
         "partial\n",
         "ERROR: no\n"},
        {"invalid UTF-8 on the error output",
         "printf 'x\\376y' >&2; exit 3",
         false,
         {},
         3,
         {},
         QStringLiteral("x\uFFFDy")},
        {"ended by a signal", "echo before; kill -TERM $$", false, {"before"}, SIGTERM, {}, {}},
        {"no output", "exit 0", true, {}, 0, {}, {}},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Launch launch;
        launch.captureOutput = testCase.captureOutput;
        const Outcome outcome = runProgram(programs.script(QStringLiteral("child"), testCase.body), launch);
        ASSERT_TRUE(outcome.result);
        EXPECT_EQ(outcome.lines, testCase.lines);
        EXPECT_EQ(outcome.result->status, testCase.status);
        EXPECT_EQ(outcome.result->standardOutput, testCase.standardOutput);
        EXPECT_EQ(outcome.result->standardError, testCase.standardError);
        if (!outcome.lines.isEmpty()) {
            EXPECT_NE(outcome.lineThread, std::this_thread::get_id()) << "lines arrive on the reader's thread";
        }
    }
}

TEST(VideoProcessTest, KeepsOnlyTheLastSixtyFourKibibytesOfErrorOutput)
{
    const Programs programs;
    QByteArray errorOutput;
    for (int index = 0; errorOutput.size() < 100000; ++index) {
        errorOutput += QByteArray::number(index) + ' ';
    }
    errorOutput.truncate(100000);
    Programs::writeFile(programs.file(QStringLiteral("error-output")), errorOutput);

    const Outcome outcome = runProgram(programs.script(QStringLiteral("child"), "cat error-output >&2"),
                                       Launch{{}, programs.folder(), false, 0, {}});

    ASSERT_TRUE(outcome.result);
    EXPECT_EQ(outcome.result->standardError, QString::fromLatin1(errorOutput.right(65536)));
}

TEST(VideoProcessTest, StartsTheProgramWithItsArgumentsFolderAndEnvironment)
{
    const Programs programs;
    qputenv("ORVELLA_PROCESS_TEST", "passed on");
    const QStringList arguments = {QStringLiteral("two words"),
                                   QStringLiteral("$HOME"),
                                   QStringLiteral("; exit 7"),
                                   QStringLiteral("*"),
                                   QString(),
                                   QStringLiteral("ü")};
    const Outcome outcome = runProgram(programs.script(QStringLiteral("child"),
                                                       "printf '%s\\n' \"$@\"\n"
                                                       "echo \"folder=$(pwd)\"\n"
                                                       "echo \"input=$(readlink /proc/$$/fd/0)\"\n"
                                                       "echo \"PATH=$PATH\"\n"
                                                       "echo \"PYTHONUNBUFFERED=$PYTHONUNBUFFERED\"\n"
                                                       "echo \"other=$ORVELLA_PROCESS_TEST\""),
                                       Launch{arguments, programs.folder(), false, 0, {}});
    qunsetenv("ORVELLA_PROCESS_TEST");

    ASSERT_TRUE(outcome.result);
    const QString folder = QDir(programs.folder().toLocalFile()).canonicalPath();
    const QStringList reported = {
        QStringLiteral("folder=") + folder,
        QStringLiteral("input=/dev/null"),
        QStringLiteral("PATH=") + programs.folder().toLocalFile() + QStringLiteral(":/usr/bin:/bin:/usr/sbin:/sbin"),
        QStringLiteral("PYTHONUNBUFFERED=1"),
        QStringLiteral("other=passed on"),
    };
    EXPECT_EQ(outcome.lines, arguments + reported);
}

TEST(VideoProcessTest, AProgramThatCannotStartFailsWithTheSystemsError)
{
    const Programs programs;
    Programs::writeFile(programs.file(QStringLiteral("not-executable")), "#!/bin/sh\necho started\n");
    const struct
    {
        QString name;
        int code;
    } cases[] = {{QStringLiteral("missing"), ENOENT}, {QStringLiteral("not-executable"), EACCES}};
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name.toStdString());
        const Outcome outcome = runProgram(QUrl::fromLocalFile(programs.file(testCase.name)));
        const std::optional<FileError> error = outcome.errorOf<FileError>();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), testCase.code);
        EXPECT_TRUE(outcome.lines.isEmpty());
    }
}

// Each child sleeps for a minute unless the stop sequence ends it; the log shows which signal it saw.
TEST(VideoProcessTest, ATimeOutInterruptsThenTerminatesThenKills)
{
    const Programs programs;
    const struct
    {
        const char *name;
        QByteArray traps;
        Seconds endsAfter;
        QByteArray log;
    } cases[] = {
        {"interrupted", "trap 'echo INT >> log; exit 0' INT", 1s, "INT\n"},
        {"ignores the interrupt", "trap '' INT; trap 'echo TERM >> log; exit 0' TERM", 3s, "TERM\n"},
        {"ignores the interrupt and the termination", "trap '' INT TERM", 5s, ""},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QFile::remove(programs.file(QStringLiteral("log")));
        const Outcome outcome = runProgram(programs.script(QStringLiteral("child"), testCase.traps + "\nsleep 60"),
                                           Launch{{}, programs.folder(), false, 1.0, {}});

        const std::optional<VideoError> error = outcome.errorOf<VideoError>();
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, VideoError::timeout()) << "a stopped run ends with its reason, even after exit status 0";
        EXPECT_GE(outcome.elapsed, testCase.endsAfter);
        EXPECT_LT(outcome.elapsed, patience);
        EXPECT_EQ(programs.read(QStringLiteral("log")), testCase.log);
    }
}

TEST(VideoProcessTest, CancellationBeforeTheLaunchStartsNothing)
{
    const Programs programs;
    std::stop_source stop;
    stop.request_stop();

    const Outcome outcome = runProgram(programs.script(QStringLiteral("child"), "touch started"),
                                       Launch{{}, programs.folder(), false, 0, {}}, stop.get_token());

    EXPECT_TRUE(outcome.errorOf<CancellationError>());
    EXPECT_FALSE(QFile::exists(programs.file(QStringLiteral("started"))));
}

TEST(VideoProcessTest, CancellationWhileRunningStopsTheProgramAndItsChildren)
{
    const QList<std::pair<const char *, QByteArray>> children = {
        {"a plain program", "echo ready\nexec sleep 60"},
        // The script's own child ignores the interrupt and holds the output pipes open; only the
        // termination sent to the whole process group ends it, and with it the reading.
        {"a program whose child ignores the interrupt", "(trap '' INT; echo ready; exec sleep 60) &\nwait"},
    };
    for (const auto &[description, body] : children) {
        SCOPED_TRACE(description);
        const Programs programs;
        BackgroundRun background(programs.script(QStringLiteral("child"), body), QStringLiteral("ready"));
        ASSERT_TRUE(background.waitForSignal());
        background.cancel();

        const Outcome outcome = background.finish();
        EXPECT_TRUE(outcome.errorOf<CancellationError>());
        EXPECT_LT(outcome.elapsed, patience);
    }
}

TEST(VideoProcessTest, ATimeOutFollowedByACancellationReportsTheTimeOut)
{
    const Programs programs;
    // The child survives the interrupt and says so; the termination 2 s later ends it.
    BackgroundRun background(programs.script(QStringLiteral("child"),
                                             "trap 'echo interrupted' INT\n"
                                             "while :; do sleep 1; done"),
                             QStringLiteral("interrupted"), Launch{{}, {}, false, 0.5, {}});
    ASSERT_TRUE(background.waitForSignal());
    background.cancel();

    const Outcome outcome = background.finish();
    const std::optional<VideoError> error = outcome.errorOf<VideoError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, VideoError::timeout());
}

TEST(VideoProcessTest, AnEndlessLineStopsTheRunAndIsStillHandedOver)
{
    const Programs programs;
    const Outcome outcome = runProgram(programs.script(QStringLiteral("child"),
                                                       "head -c 17825792 /dev/zero | tr '\\0' a\n"
                                                       "sleep 60"));

    const std::optional<VideoError> error = outcome.errorOf<VideoError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, VideoError::invalidResponse());
    ASSERT_EQ(outcome.lines.size(), 1);
    EXPECT_GT(outcome.lines.first().size(), 16 * mebibyte);
    EXPECT_LE(outcome.lines.first().size(), 16 * mebibyte + 16384);
    EXPECT_LT(outcome.elapsed, patience);
}

TEST(VideoProcessTest, TheCaptureStopsGrowingPastSixteenMebibytesWhileLinesGoOn)
{
    const Programs programs;
    // 17 MiB in lines of 1 KiB: 1,023 letters and a line feed each.
    const Outcome outcome = runProgram(
        programs.script(QStringLiteral("child"), "yes \"$(head -c 1023 /dev/zero | tr '\\0' a)\" | head -n 17408"),
        Launch{{}, programs.folder(), true, 0, {}});

    ASSERT_TRUE(outcome.result);
    EXPECT_EQ(outcome.lines.size(), 17408);
    EXPECT_GE(outcome.result->standardOutput.size(), 16 * mebibyte);
    EXPECT_LT(outcome.result->standardOutput.size(), 16 * mebibyte + 16384);
}

} // namespace
