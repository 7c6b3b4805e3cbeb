// Times one PartRequest of a whole 1 GiB file against `curl -o` of the same address, both
// fetching from an in-process HTTP server on 127.0.0.1, and reports the median throughputs.
// The part request flushes its file to storage at the end; curl does not, so it is also timed
// followed by an fsync of its output ("curl + fsync"), which is the same work.
//
// Usage: transport_bench [folder] [runs]
// The downloads land in a fresh subfolder of `folder` (default /dev/shm, a tmpfs, so that the
// figures compare the transports and not the disk) that is removed at the end. The runs
// alternate which client goes first, after one uncounted warm-up round. Every download is
// compared byte for byte with the body.

#include "http/DownloadTransport.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qint64 mebibyte = 1024 * 1024;
constexpr qint64 fileSize = 1024 * mebibyte;
constexpr size_t serverBlock = 256 * 1024;
constexpr int defaultRuns = 5;

using Clock = std::chrono::steady_clock;

struct Client
{
    const char *name;
    std::function<void(const QUrl &source, const QString &target)> download;
    QList<double> seconds;
};

/// Deterministic bytes in which no two 8-byte words repeat within the file.
QByteArray generatedBody()
{
    QByteArray body(fileSize, Qt::Uninitialized);
    quint64 state = 0x9E3779B97F4A7C15ULL;
    for (qint64 at = 0; at < fileSize; at += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(body.data() + at, &state, 8);
    }
    return body;
}

/// The whole body at one address, its length announced, written in blocks like a file server.
class BodyServer
{
public:
    explicit BodyServer(const QByteArray &body)
    {
        m_server.Get("/file", [&body](const httplib::Request &, httplib::Response &response) {
            response.set_content_provider(size_t(body.size()), "application/octet-stream",
                                          [&body](size_t offset, size_t length, httplib::DataSink &sink) {
                                              return sink.write(body.constData() + offset,
                                                                std::min(length, serverBlock));
                                          });
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            throw std::runtime_error("Cannot listen on 127.0.0.1.");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }

    ~BodyServer()
    {
        m_server.stop();
        m_thread.join();
    }

    [[nodiscard]] QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/file").arg(m_port)); }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

/// The resident memory of this process, in bytes.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

/// Fetches the file as the engine does: one open segment into a part file, progress included.
/// Records how far the resident memory rose above its level at the start.
void partRequest(const QUrl &source, const QString &target, qint64 &memoryGrowth)
{
    RemoteFile remote;
    remote.url = source;
    remote.size = fileSize;
    const qint64 baseline = residentBytes();
    DownloadTransport::transfer(remote, DownloadSegment{0, 0, std::nullopt}, QUrl::fromLocalFile(target), 0,
                                [&](qint64) { memoryGrowth = std::max(memoryGrowth, residentBytes() - baseline); }, {});
}

void curlTool(const QUrl &source, const QString &target)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("--silent"), QStringLiteral("--show-error"), QStringLiteral("--fail"),
                QStringLiteral("--output"), target, QString::fromLatin1(source.toEncoded())});
    if (!curl.waitForFinished(-1) || curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0)
        throw std::runtime_error("curl failed: " + curl.readAllStandardError().toStdString());
}

/// curl leaves its output in the page cache; the part request flushes the part file to storage.
void curlToolFlushed(const QUrl &source, const QString &target)
{
    curlTool(source, target);
    const int file = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CLOEXEC);
    const bool flushed = file >= 0 && ::fsync(file) == 0;
    if (file >= 0)
        ::close(file);
    if (!flushed)
        throw std::runtime_error("Cannot flush " + target.toStdString());
}

void verify(const QString &path, const QByteArray &body)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != body.size())
        throw std::runtime_error("The download has the wrong size: " + path.toStdString());
    for (qint64 at = 0; at < body.size(); at += 64 * mebibyte) {
        const QByteArray block = file.read(64 * mebibyte);
        if (std::memcmp(block.constData(), body.constData() + at, size_t(block.size())) != 0)
            throw std::runtime_error("The download differs from the body: " + path.toStdString());
    }
}

double timed(const std::function<void()> &work)
{
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double mebibytesPerSecond(double seconds)
{
    return double(fileSize) / double(mebibyte) / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/dev/shm");
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : defaultRuns;
    QTemporaryDir folder(QDir(base).filePath(QStringLiteral("transport-bench-XXXXXX")));
    if (!folder.isValid()) {
        std::fprintf(stderr, "Cannot make a folder in %s\n", qPrintable(base));
        return 1;
    }

    const QByteArray body = generatedBody();
    const BodyServer server(body);
    qint64 memoryGrowth = 0;
    QList<Client> clients = {
        {"PartRequest",
         [&](const QUrl &source, const QString &target) { partRequest(source, target, memoryGrowth); },
         {}},
        {"curl -o", curlTool, {}},
        {"curl + fsync", curlToolFlushed, {}},
    };
    std::printf("file %lld MiB from %s into %s, %d runs\n", fileSize / mebibyte, server.url().toEncoded().constData(),
                qPrintable(folder.path()), runs);

    try {
        // Round 0 warms up: the first download of the process is slow whichever client makes it.
        for (int run = 0; run <= runs; ++run) {
            for (int turn = 0; turn < clients.size(); ++turn) {
                Client &client = clients[(run + turn) % clients.size()];
                const QString target = folder.filePath(QStringLiteral("download"));
                const double seconds = timed([&] { client.download(server.url(), target); });
                verify(target, body);
                QFile::remove(target);
                if (run > 0)
                    client.seconds.append(seconds);
                std::printf("%s %d  %-12s %7.3f s  %8.1f MiB/s\n", run > 0 ? "run" : "warm-up", run, client.name,
                            seconds, mebibytesPerSecond(seconds));
            }
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }

    for (const Client &client : clients)
        std::printf("median %-12s %8.1f MiB/s\n", client.name, mebibytesPerSecond(median(client.seconds)));
    for (qsizetype other = 1; other < clients.size(); ++other)
        std::printf("ratio PartRequest / %s: %.2fx\n", clients[other].name,
                    median(clients[other].seconds) / median(clients[0].seconds));
    std::printf("PartRequest memory growth during a download: %.1f MiB\n", double(memoryGrowth) / double(mebibyte));
    return 0;
}
