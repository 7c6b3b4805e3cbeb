// Times FileAssembler::assemble against cat joining the same parts, 1 GiB in all, into one file.
//
// Usage: assembler_bench [folder] [runs] [parts]
// The parts (default eight of 128 MiB) and outputs live in a fresh subfolder of `folder` (default
// /var/tmp, or the build folder when /var/tmp is a tmpfs) that is removed at the end. The page cache is
// left alone: the parts are freshly written, so every method reads them from memory and the figures
// compare the writing side. The assembler takes the first part over by renaming it; it is written
// anew, and flushed like a finished part, before each of its runs, outside the timed span.

#include "files/FileAssembler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

constexpr qint64 mebibyte = 1024 * 1024;
constexpr qint64 totalSize = 1024 * mebibyte;
constexpr int defaultParts = 8;
constexpr int defaultRuns = 7;

int partCount = defaultParts;
qint64 partSize = totalSize / defaultParts;

struct Method
{
    const char *name;
    std::function<void(const QStringList &parts, const QString &output)> join;
    QList<double> seconds;
};

bool isTmpfs(const QString &folder)
{
    struct statfs info = {};
    return ::statfs(QFile::encodeName(folder).constData(), &info) == 0 && info.f_type == TMPFS_MAGIC;
}

QString defaultBase()
{
    const QString varTmp = QStringLiteral("/var/tmp");
    return isTmpfs(varTmp) ? QCoreApplication::applicationDirPath() : varTmp;
}

/// Writes one part from one random mebibyte, stamped with its position so no two chunks are alike.
void writePart(const QString &path, int index)
{
    QByteArray chunk(mebibyte, Qt::Uninitialized);
    std::mt19937_64 random(20240601);
    std::generate(chunk.begin(), chunk.end(), [&random] { return char(random()); });
    QFile part(path);
    if (!part.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot create " + path.toStdString());
    for (qint64 offset = 0; offset < partSize; offset += mebibyte) {
        std::memcpy(chunk.data(), &offset, sizeof offset);
        chunk[sizeof offset] = char(index);
        if (part.write(chunk) != chunk.size())
            throw std::runtime_error("cannot write " + path.toStdString());
    }
    // Flushed now, as a finished part is, so that its write-back does not fall into the timed runs.
    if (!part.flush() || ::fsync(part.handle()) != 0)
        throw std::runtime_error("cannot flush " + path.toStdString());
}

QStringList createParts(const QDir &folder)
{
    QStringList parts;
    for (int index = 0; index < partCount; ++index) {
        parts.append(folder.filePath(QStringLiteral("%1.part").arg(index)));
        writePart(parts.last(), index);
    }
    return parts;
}

/// Writes the first part again when the assembler took it over.
void restoreFirstPart(const QStringList &parts)
{
    if (!QFileInfo::exists(parts.first()))
        writePart(parts.first(), 0);
}

void assemble(const QStringList &parts, const QString &output)
{
    QList<QUrl> urls;
    for (const QString &part : parts)
        urls.append(QUrl::fromLocalFile(part));
    const QFileInfo target(output);
    const QUrl saved = FileAssembler::assemble(urls, QUrl::fromLocalFile(target.path()), target.fileName(), totalSize,
                                               QUrl(QStringLiteral("https://example.com/joined.bin")), {});
    if (saved.toLocalFile() != output)
        throw std::runtime_error("assembled under an unexpected name");
}

void cat(const QStringList &parts, const QString &output)
{
    QProcess process;
    process.setStandardOutputFile(output);
    process.start(QStringLiteral("cat"), parts);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("cat failed");
}

/// cat followed by the flush to permanent storage that the assembler also does.
void catAndSync(const QStringList &parts, const QString &output)
{
    cat(parts, output);
    const int descriptor = ::open(QFile::encodeName(output).constData(), O_WRONLY | O_CLOEXEC);
    const bool synced = descriptor >= 0 && ::fsync(descriptor) == 0;
    if (descriptor >= 0)
        ::close(descriptor);
    if (!synced)
        throw std::runtime_error("cannot flush the output of cat");
}

double timeJoin(const Method &method, const QStringList &parts, const QString &output)
{
    restoreFirstPart(parts);
    const auto start = std::chrono::steady_clock::now();
    method.join(parts, output);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (QFileInfo(output).size() != totalSize)
        throw std::runtime_error(std::string(method.name) + " wrote a file of the wrong size");
    QFile::remove(output);
    return elapsed.count();
}

double megabytesPerSecond(double seconds)
{
    return double(totalSize) / 1e6 / seconds;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void run(const QString &base, int runs)
{
    QTemporaryDir folder(QDir(base).filePath(QStringLiteral("orvella-assembler-bench-XXXXXX")));
    if (!folder.isValid())
        throw std::runtime_error("cannot create a folder in " + base.toStdString());
    std::printf("%d part(s) of %lld MiB in %s (%s); page cache left alone\n", partCount, partSize / mebibyte,
                qPrintable(folder.path()), isTmpfs(folder.path()) ? "tmpfs" : "not a tmpfs");
    const QStringList parts = createParts(QDir(folder.path()));
    const QString output = folder.filePath(QStringLiteral("joined.bin"));

    QList<Method> methods = {{"assembler", assemble, {}}, {"cat", cat, {}}, {"cat + fsync", catAndSync, {}}};
    QList<Method *> order;
    for (Method &method : methods)
        order.append(&method);
    for (int round = 1; round <= runs; ++round) {
        for (Method *method : order)
            method->seconds.append(timeJoin(*method, parts, output));
        std::printf("run %d:", round);
        for (const Method &method : methods)
            std::printf("  %s %.0f MB/s", method.name, megabytesPerSecond(method.seconds.last()));
        std::printf("\n");
        std::fflush(stdout);
        // Alternate the order so that none of them always runs behind another's write-back.
        std::reverse(order.begin(), order.end());
    }

    const double assembler = megabytesPerSecond(median(methods[0].seconds));
    const double plain = megabytesPerSecond(median(methods[1].seconds));
    const double synced = megabytesPerSecond(median(methods[2].seconds));
    std::printf("median of %d: assembler %.0f MB/s, cat %.0f MB/s, cat + fsync %.0f MB/s\n", runs, assembler, plain,
                synced);
    std::printf("assembler / (cat + fsync) = %.2f, the same work (goal 0.90 or more)\n", assembler / synced);
    std::printf("assembler / cat = %.2f, against a cat that leaves its output unflushed in the page cache\n",
                assembler / plain);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString base = arguments.size() > 1 ? arguments[1] : defaultBase();
    const int runs = arguments.size() > 2 ? arguments[2].toInt() : defaultRuns;
    partCount = arguments.size() > 3 ? arguments[3].toInt() : defaultParts;
    if (runs < 1 || partCount < 1 || totalSize % (partCount * mebibyte) != 0) {
        std::fprintf(stderr, "usage: assembler_bench [folder] [runs] [parts: a divisor of 1024]\n");
        return 2;
    }
    partSize = totalSize / partCount;
    try {
        run(base, runs);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "assembler_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
