#include "files/FileAssembler.h"

#include "errors/CancellationError.h"
#include "errors/DownloadError.h"
#include "errors/FileError.h"
#include "files/JoinRecord.h"
#include "files/Quarantine.h"

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr qsizetype mebibyte = 1024 * 1024;

const QUrl source(QStringLiteral("https://example.com/files/annual report ü.pdf?key=a b#top"));

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

/// Bytes that differ from chunk to chunk, so a chunk written twice or out of order shows.
QByteArray pattern(qsizetype size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    char *data = bytes.data();
    for (qsizetype index = 0; index < size; ++index)
        data[index] = char(seed + index / 4093 + index % 251);
    return bytes;
}

/// Every entry of a folder, hidden ones included.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool isTemporaryName(const QString &name)
{
    static const QRegularExpression temporary(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(\.[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\.download)")));
    return temporary.match(name).hasMatch();
}

std::optional<QByteArray> attribute(const QString &path, const char *name)
{
    QByteArray value(4096, Qt::Uninitialized);
    const ssize_t length = ::getxattr(QFile::encodeName(path).constData(), name, value.data(), size_t(value.size()));
    if (length < 0)
        return std::nullopt;
    value.truncate(length);
    return value;
}

QStringList userAttributeNames(const QString &path)
{
    QByteArray names(4096, Qt::Uninitialized);
    const ssize_t length = ::listxattr(QFile::encodeName(path).constData(), names.data(), size_t(names.size()));
    QStringList result;
    for (const QByteArray &name : names.left(qMax<ssize_t>(length, 0)).split('\0')) {
        if (name.startsWith("user."))
            result.append(QString::fromUtf8(name));
    }
    result.sort();
    return result;
}

class FileAssemblerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkpath(partsFolder()));
    }

    [[nodiscard]] QString partsFolder() const { return m_root.filePath(QStringLiteral("Parts")); }
    [[nodiscard]] QString destination() const { return m_root.filePath(QStringLiteral("Downloads")); }

    /// Writes the parts 0.part, 1.part, ... and returns their URLs in order.
    QList<QUrl> makeParts(const QList<QByteArray> &contents) const
    {
        QList<QUrl> parts;
        for (qsizetype index = 0; index < contents.size(); ++index) {
            const QString path = QDir(partsFolder()).filePath(QStringLiteral("%1.part").arg(index));
            writeFile(path, contents[index]);
            parts.append(QUrl::fromLocalFile(path));
        }
        return parts;
    }

    void expectPartsUnchanged(const QList<QUrl> &parts, const QList<QByteArray> &contents) const
    {
        ASSERT_EQ(parts.size(), contents.size());
        for (qsizetype index = 0; index < parts.size(); ++index)
            EXPECT_EQ(readFile(parts[index].toLocalFile()), contents[index]) << "part " << index;
    }

    /// After a join on one file system: the first part became the file, the others were only read.
    void expectFirstPartTakenOthersUnchanged(const QList<QUrl> &parts, const QList<QByteArray> &contents) const
    {
        if (parts.isEmpty())
            return;
        EXPECT_FALSE(QFile::exists(parts.first().toLocalFile()));
        expectPartsUnchanged(parts.sliced(1), contents.sliced(1));
    }

    QUrl assemble(const QList<QUrl> &parts, const QString &filename, std::optional<qint64> expectedSize = std::nullopt,
                  std::stop_token stop = {}) const
    {
        return FileAssembler::assemble(parts, QUrl::fromLocalFile(destination()), filename, expectedSize, source,
                                       std::move(stop));
    }

    QTemporaryDir m_root;
};

struct SizeCase
{
    const char *description;
    QList<QByteArray> parts;
    std::optional<qint64> expectedSize;
    std::optional<QByteArray> joined; // none: the size check fails
};

TEST_F(FileAssemblerTest, JoinsThePartsInOrderAndChecksTheTotal)
{
    const QByteArray large = pattern(2 * mebibyte + 12345, 'a');
    const QByteArray wholeMebibyte = pattern(mebibyte, 'k');
    const QByteArray longer = pattern(19 * mebibyte + 5, 'l');
    const QList<SizeCase> cases = {
        {"3 and 2 bytes, 5 expected", {"abc", "de"}, 5, QByteArray("abcde")},
        {"3 and 2 bytes, 6 expected", {"abc", "de"}, 6, std::nullopt},
        {"3 and 2 bytes, 4 expected", {"abc", "de"}, 4, std::nullopt},
        {"3 and 2 bytes, no size", {"abc", "de"}, std::nullopt, QByteArray("abcde")},
        {"no parts, 0 expected", {}, 0, QByteArray()},
        {"no parts, no size", {}, std::nullopt, QByteArray()},
        {"no parts, 1 expected", {}, 1, std::nullopt},
        {"empty parts between others", {"", "x", "", "y"}, 2, QByteArray("xy")},
        {"parts of several chunks",
         {large, "!", wholeMebibyte},
         large.size() + 1 + wholeMebibyte.size(),
         large + "!" + wholeMebibyte},
        {"parts longer than the steps in which the disk is asked to write ahead",
         {wholeMebibyte, longer, "!", longer},
         wholeMebibyte.size() + 2 * longer.size() + 1,
         wholeMebibyte + longer + "!" + longer},
    };
    for (const SizeCase &sizeCase : cases) {
        SCOPED_TRACE(sizeCase.description);
        QDir(destination()).removeRecursively();
        const QList<QUrl> parts = makeParts(sizeCase.parts);
        if (sizeCase.joined) {
            const QUrl saved = assemble(parts, QStringLiteral("report.pdf"), sizeCase.expectedSize);
            EXPECT_EQ(saved, QUrl::fromLocalFile(QDir(destination()).filePath(QStringLiteral("report.pdf"))));
            EXPECT_EQ(readFile(saved.toLocalFile()), *sizeCase.joined);
            EXPECT_EQ(entries(destination()), QStringList{QStringLiteral("report.pdf")});
            expectFirstPartTakenOthersUnchanged(parts, sizeCase.parts);
        } else {
            try {
                (void)assemble(parts, QStringLiteral("report.pdf"), sizeCase.expectedSize);
                ADD_FAILURE() << "assembled despite the wrong size";
            } catch (const DownloadError &error) {
                EXPECT_EQ(error, DownloadError::truncated());
            }
            EXPECT_EQ(entries(destination()), QStringList());
            expectPartsUnchanged(parts, sizeCase.parts);
            // The parts are whole again, so the next join can take them.
            const QUrl saved = assemble(parts, QStringLiteral("report.pdf"));
            EXPECT_EQ(readFile(saved.toLocalFile()), sizeCase.parts.join());
        }
    }
}

struct NamingCase
{
    QString wished;
    QStringList takenFiles;
    QStringList takenFolders;
    QString saved;
};

TEST_F(FileAssemblerTest, SavesUnderTheFirstFreeName)
{
    const QList<NamingCase> cases = {
        {QStringLiteral("report.pdf"), {}, {}, QStringLiteral("report.pdf")},
        {QStringLiteral("report.pdf"), {QStringLiteral("report.pdf")}, {}, QStringLiteral("report (1).pdf")},
        {QStringLiteral("report.pdf"),
         {QStringLiteral("report.pdf"), QStringLiteral("report (1).pdf")},
         {},
         QStringLiteral("report (2).pdf")},
        {QStringLiteral("report.pdf"), {}, {QStringLiteral("report.pdf")}, QStringLiteral("report (1).pdf")},
        {QStringLiteral("report.pdf"), {QStringLiteral("report (1).pdf")}, {}, QStringLiteral("report.pdf")},
        {QStringLiteral("archive.tar.gz"),
         {QStringLiteral("archive.tar.gz")},
         {},
         QStringLiteral("archive.tar (1).gz")},
        {QStringLiteral("README"), {QStringLiteral("README")}, {}, QStringLiteral("README (1)")},
        {QStringLiteral(".env"), {}, {}, QStringLiteral("download.env")},
        {QStringLiteral(".env"), {QStringLiteral("download.env")}, {}, QStringLiteral("download (1).env")},
        {QStringLiteral("../escape.txt"), {}, {}, QStringLiteral("download.._escape.txt")},
    };
    for (const NamingCase &namingCase : cases) {
        SCOPED_TRACE(QStringLiteral("%1 with %2 taken")
                         .arg(namingCase.wished, (namingCase.takenFiles + namingCase.takenFolders).join(u','))
                         .toStdString());
        QDir(destination()).removeRecursively();
        QDir folder(destination());
        ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
        for (const QString &name : namingCase.takenFiles)
            writeFile(folder.filePath(name), name.toUtf8());
        for (const QString &name : namingCase.takenFolders)
            ASSERT_TRUE(folder.mkdir(name));

        const QUrl saved = assemble(makeParts({"new"}), namingCase.wished);

        EXPECT_EQ(saved, QUrl::fromLocalFile(folder.filePath(namingCase.saved)));
        EXPECT_EQ(readFile(saved.toLocalFile()), "new");
        for (const QString &name : namingCase.takenFiles)
            EXPECT_EQ(readFile(folder.filePath(name)), name.toUtf8()) << "replaced " << name.toStdString();
        QStringList expected = namingCase.takenFiles + namingCase.takenFolders;
        expected.append(namingCase.saved);
        expected.sort();
        EXPECT_EQ(entries(destination()), expected);
    }
}

TEST_F(FileAssemblerTest, FailsWhenTenThousandNamesAreTaken)
{
    QDir folder(destination());
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    QStringList taken{QStringLiteral("notes.txt")};
    for (int number = 1; number <= 9'999; ++number)
        taken.append(QStringLiteral("notes (%1).txt").arg(number));
    for (const QString &name : taken)
        writeFile(folder.filePath(name), {});

    try {
        (void)assemble(makeParts({"new"}), QStringLiteral("notes.txt"));
        ADD_FAILURE() << "assembled although every name was taken";
    } catch (const DownloadError &error) {
        EXPECT_EQ(error, DownloadError::disk(QStringLiteral("Too many files already have this name.")));
        EXPECT_EQ(error.description(),
                  QStringLiteral("Could not save the file: Too many files already have this name."));
    }
    EXPECT_EQ(entries(destination()).size(), taken.size());
    EXPECT_TRUE(std::ranges::none_of(entries(destination()), isTemporaryName));
    expectPartsUnchanged({QUrl::fromLocalFile(QDir(partsFolder()).filePath(QStringLiteral("0.part")))}, {"new"});

    // The ten-thousand-and-first name is never tried.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("notes (10000).txt"))));
}

TEST_F(FileAssemblerTest, CreatesAMissingDestinationWithItsParents)
{
    const QString nested = QDir(destination()).filePath(QStringLiteral("new/deeper"));
    const QUrl saved = FileAssembler::assemble(makeParts({"abc"}), QUrl::fromLocalFile(nested),
                                               QStringLiteral("report.pdf"), 3, source, {});
    EXPECT_EQ(saved, QUrl::fromLocalFile(QDir(nested).filePath(QStringLiteral("report.pdf"))));
    EXPECT_EQ(readFile(saved.toLocalFile()), "abc");
}

TEST_F(FileAssemblerTest, AMissingOrUnreadablePartFailsWithTheSystemsErrorAndLeavesNothing)
{
    struct PartCase
    {
        const char *description;
        bool folder; // a folder opens for reading, but no read of it succeeds
        int code;
    };
    const QList<PartCase> cases = {{"missing", false, ENOENT}, {"a folder", true, EISDIR}};
    for (const PartCase &partCase : cases) {
        SCOPED_TRACE(partCase.description);
        // A first part of several chunks, so a copy was under way when the bad part came.
        const QList<QByteArray> contents = {pattern(3 * mebibyte, 'u'), "de"};
        QList<QUrl> parts = makeParts(contents);
        const QString bad = QDir(partsFolder()).filePath(QStringLiteral("9.part"));
        if (partCase.folder) {
            ASSERT_TRUE(QDir().mkpath(bad));
        }
        parts.insert(1, QUrl::fromLocalFile(bad));

        try {
            (void)assemble(parts, QStringLiteral("report.pdf"));
            ADD_FAILURE() << "assembled with a bad part";
        } catch (const FileError &error) {
            EXPECT_EQ(error.code(), partCase.code);
            EXPECT_EQ(error.path(), bad);
        }
        EXPECT_EQ(entries(destination()), QStringList());
        expectPartsUnchanged({parts[0], parts[2]}, contents);
        QDir(bad).removeRecursively();
    }
}

// The tests run as root, whom file modes do not stop, so these folders refuse writes for other reasons.
TEST_F(FileAssemblerTest, ADestinationUnderAFileCannotBeCreated)
{
    const QString plainFile = m_root.filePath(QStringLiteral("plain"));
    writeFile(plainFile, "x");
    const QString below = QDir(plainFile).filePath(QStringLiteral("Downloads"));

    try {
        (void)FileAssembler::assemble(makeParts({"abc"}), QUrl::fromLocalFile(below), QStringLiteral("report.pdf"),
                                      std::nullopt, source, {});
        ADD_FAILURE() << "assembled below a regular file";
    } catch (const FileError &error) {
        EXPECT_EQ(error.code(), ENOTDIR);
    }
    EXPECT_EQ(readFile(plainFile), "x");
}

TEST_F(FileAssemblerTest, AFolderThatTakesNoNewFileIsADiskError)
{
    // procfs is a folder in which not even root can create a file.
    try {
        (void)FileAssembler::assemble(makeParts({"abc"}), QUrl::fromLocalFile(QStringLiteral("/proc")),
                                      QStringLiteral("report.pdf"), std::nullopt, source, {});
        ADD_FAILURE() << "assembled into /proc";
    } catch (const DownloadError &error) {
        EXPECT_EQ(error, DownloadError::disk(QStringLiteral("Cannot write to the selected folder.")));
        EXPECT_EQ(error.description(), QStringLiteral("Could not save the file: Cannot write to the selected folder."));
    }
}

TEST_F(FileAssemblerTest, AStopRequestedBeforehandLeavesNothing)
{
    struct StopCase
    {
        const char *description;
        QList<QUrl> parts;
    };
    const QList<StopCase> cases = {
        // Opening the missing part would fail with another error.
        {"noticed before the first part", {QUrl::fromLocalFile(m_root.filePath(QStringLiteral("missing.part")))}},
        {"noticed before the first name attempt", {}},
    };
    for (const StopCase &stopCase : cases) {
        SCOPED_TRACE(stopCase.description);
        std::stop_source stop;
        stop.request_stop();
        EXPECT_THROW((void)assemble(stopCase.parts, QStringLiteral("report.pdf"), std::nullopt, stop.get_token()),
                     CancellationError);
        EXPECT_EQ(entries(destination()), QStringList());
    }
}

/// An assembly of a regular first part and a second part that is a named pipe, run on its own
/// thread like the engine's workers. The test writes the second part's bytes itself, so it can
/// act while the copy is under way instead of racing a fast disk.
class StreamedAssembly
{
public:
    StreamedAssembly(const QString &partsFolder, const QString &destination, const QString &filename,
                     const QByteArray &firstPart)
        : m_firstPath(QDir(partsFolder).filePath(QStringLiteral("0.part")))
        , m_partPath(QDir(partsFolder).filePath(QStringLiteral("1.part")))
        , m_destination(destination)
        , m_fed(firstPart.size())
    {
        writeFile(m_firstPath, firstPart);
        if (::mkfifo(QFile::encodeName(m_partPath).constData(), 0600) != 0)
            throw FileError::fromErrno(m_partPath);
        const QList<QUrl> parts = {QUrl::fromLocalFile(m_firstPath), QUrl::fromLocalFile(m_partPath)};
        m_result = std::async(std::launch::async, [=, stop = m_stop.get_token()] {
            return FileAssembler::assemble(parts, QUrl::fromLocalFile(destination), filename, std::nullopt, source,
                                           stop);
        });
    }

    StreamedAssembly(const StreamedAssembly &) = delete;
    StreamedAssembly &operator=(const StreamedAssembly &) = delete;

    // Lets the worker finish whatever a failed expectation left undone: a stop, and a writer that
    // comes and goes so that neither its open of the part nor its read waits for ever.
    ~StreamedAssembly()
    {
        m_stop.request_stop();
        endPart();
        while (m_result.valid() && m_result.wait_for(10ms) != std::future_status::ready) {
            if (tryOpenPart())
                endPart();
        }
    }

    [[nodiscard]] const QString &firstPartPath() const { return m_firstPath; }
    [[nodiscard]] const QString &pipePath() const { return m_partPath; }

    /// Writes `bytes` into the pipe and waits until all of them are in the temporary file.
    [[nodiscard]] bool feed(const QByteArray &bytes)
    {
        if (!send(bytes))
            return false;
        m_fed += bytes.size();
        return waitUntil([this] { return temporaryFileSize() == m_fed; });
    }

    /// Writes `bytes` into the pipe without waiting for the copy. Small enough never to block.
    [[nodiscard]] bool send(const QByteArray &bytes)
    {
        if (!openPart())
            return false;
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t written = ::write(m_writer, bytes.constData() + sent, size_t(bytes.size() - sent));
            if (written < 0 && errno != EINTR)
                return false;
            sent += qMax<ssize_t>(written, 0);
        }
        return true;
    }

    void requestStop() { m_stop.request_stop(); }

    /// Whether the assembly ends while the pipe is still open, so before it could read to its end.
    [[nodiscard]] bool endsWhileThePartIsOpen() const { return m_result.wait_for(60s) == std::future_status::ready; }

    /// Ends the pipe; the assembly then goes on to its final steps.
    void endPart()
    {
        if (m_writer >= 0)
            ::close(std::exchange(m_writer, -1));
    }

    QUrl result()
    {
        endPart();
        return m_result.get();
    }

    /// The hidden file the parts are being joined into, while there is exactly one.
    [[nodiscard]] std::optional<QString> temporaryName() const
    {
        const QStringList names = entries(m_destination);
        if (names.size() != 1 || !isTemporaryName(names.first()))
            return std::nullopt;
        return names.first();
    }

private:
    /// Opens the pipe's writing end once the assembler has opened it for reading.
    bool openPart()
    {
        if (m_writer >= 0)
            return true;
        return waitUntil([this] { return tryOpenPart(); }) && ::fcntl(m_writer, F_SETFL, 0) == 0;
    }

    /// Without a reader a non-blocking open fails with ENXIO, where a blocking one would wait for ever.
    bool tryOpenPart()
    {
        m_writer = ::open(QFile::encodeName(m_partPath).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return m_writer >= 0;
    }

    qint64 temporaryFileSize() const
    {
        const std::optional<QString> name = temporaryName();
        return name ? QFileInfo(QDir(m_destination).filePath(*name)).size() : -1;
    }

    QString m_firstPath;
    QString m_partPath;
    QString m_destination;
    std::stop_source m_stop;
    std::future<QUrl> m_result;
    int m_writer = -1;
    qint64 m_fed = 0;
};

TEST_F(FileAssemblerTest, AStopDuringTheCopyEndsItAtTheNextChunk)
{
    const QByteArray first = pattern(3 * mebibyte, 'f');
    StreamedAssembly assembly(partsFolder(), destination(), QStringLiteral("large.bin"), first);
    ASSERT_TRUE(assembly.feed(pattern(64 * mebibyte, 'a')));

    assembly.requestStop();
    ASSERT_TRUE(assembly.send("read after the stop"));
    ASSERT_TRUE(assembly.endsWhileThePartIsOpen()) << "the stop was not noticed at the next chunk";

    EXPECT_THROW((void)assembly.result(), CancellationError);
    EXPECT_EQ(entries(destination()), QStringList());
    // The first part, which had become the joined file, is back as it was.
    EXPECT_TRUE(readFile(assembly.firstPartPath()) == first);
}

TEST_F(FileAssemblerTest, ANameTakenDuringTheCopyIsRespected)
{
    const QByteArray first = pattern(mebibyte, 'q');
    StreamedAssembly assembly(partsFolder(), destination(), QStringLiteral("report.pdf"), first);
    const QByteArray content = pattern(3 * mebibyte, 'r');
    ASSERT_TRUE(assembly.feed(content));

    writeFile(QDir(destination()).filePath(QStringLiteral("report.pdf")), "someone else's");

    const QUrl saved = assembly.result();
    EXPECT_EQ(saved, QUrl::fromLocalFile(QDir(destination()).filePath(QStringLiteral("report (1).pdf"))));
    EXPECT_TRUE(readFile(saved.toLocalFile()) == first + content);
    EXPECT_EQ(readFile(QDir(destination()).filePath(QStringLiteral("report.pdf"))), "someone else's");
}

TEST_F(FileAssemblerTest, TheNextJoinRemovesWhatAJoinCutShortLeftBehind)
{
    const QByteArray first = pattern(2 * mebibyte, 'c');
    QString leftover;
    {
        StreamedAssembly assembly(partsFolder(), destination(), QStringLiteral("large.bin"), first);
        ASSERT_TRUE(assembly.feed(pattern(mebibyte, 'd')));
        leftover = assembly.temporaryName().value_or(QString());
        assembly.requestStop();
        EXPECT_THROW((void)assembly.result(), CancellationError);
        ASSERT_TRUE(QFile::remove(assembly.pipePath()));
    }
    ASSERT_FALSE(leftover.isEmpty());
    // What a crash during that join would have left: the hidden file, which nothing else removes.
    writeFile(QDir(destination()).filePath(leftover), pattern(3 * mebibyte, 'x'));
    const QDir folder(partsFolder());
    writeFile(folder.filePath(QStringLiteral("1.part")), "tail");
    const QList<QUrl> parts = {QUrl::fromLocalFile(folder.filePath(QStringLiteral("0.part"))),
                               QUrl::fromLocalFile(folder.filePath(QStringLiteral("1.part")))};

    const QUrl saved = assemble(parts, QStringLiteral("large.bin"));

    EXPECT_TRUE(readFile(saved.toLocalFile()) == first + "tail");
    EXPECT_EQ(entries(destination()), QStringList{QStringLiteral("large.bin")});
}

TEST_F(FileAssemblerTest, TheFirstPartBecomesTheFileWithoutACopy)
{
    const auto inode = [](const QString &path) {
        struct stat status = {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
    };
    for (const QList<QByteArray> &contents : QList<QList<QByteArray>>{{"single"}, {"first", "second"}}) {
        SCOPED_TRACE(contents.size());
        QDir(destination()).removeRecursively();
        const QList<QUrl> parts = makeParts(contents);
        const ino_t first = inode(parts.first().toLocalFile());

        const QUrl saved = assemble(parts, QStringLiteral("file.bin"));

        EXPECT_EQ(inode(saved.toLocalFile()), first);
        EXPECT_EQ(readFile(saved.toLocalFile()), contents.join());
        expectFirstPartTakenOthersUnchanged(parts, contents);
    }
}

TEST_F(FileAssemblerTest, PartsOnAnotherFileSystemAreCopied)
{
    QTemporaryDir otherParts(QStringLiteral("/dev/shm/orvella-parts-XXXXXX"));
    struct stat partsStatus = {};
    struct stat rootStatus = {};
    if (!otherParts.isValid() || ::stat("/dev/shm", &partsStatus) != 0
        || ::stat(QFile::encodeName(m_root.path()).constData(), &rootStatus) != 0
        || partsStatus.st_dev == rootStatus.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    const QList<QByteArray> contents = {pattern(mebibyte + 3, 'o'), "tail"};
    QList<QUrl> parts;
    for (qsizetype index = 0; index < contents.size(); ++index) {
        const QString path = otherParts.filePath(QStringLiteral("%1.part").arg(index));
        writeFile(path, contents[index]);
        parts.append(QUrl::fromLocalFile(path));
    }

    const QUrl saved = assemble(parts, QStringLiteral("file.bin"), mebibyte + 7);

    EXPECT_TRUE(readFile(saved.toLocalFile()) == contents.join());
    EXPECT_EQ(entries(destination()), QStringList{QStringLiteral("file.bin")});
    expectPartsUnchanged(parts, contents);
}

TEST_F(FileAssemblerTest, JoinsByteForByteWhereverThePartsAndTheFolderLie)
{
    // The kernel copies between files where that never shares blocks, and only on one file system;
    // elsewhere the bytes pass through the assembler's buffer. Every way must give the same file.
    QTemporaryDir memory(QStringLiteral("/dev/shm/orvella-join-XXXXXX"));
    if (!memory.isValid())
        GTEST_SKIP() << "no /dev/shm";
    const auto device = [](const QString &path) {
        struct stat status = {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_dev : dev_t(0);
    };
    struct Place
    {
        const char *description;
        QString parts;
        QString destination;
    };
    const QList<Place> places = {
        {"both on the disk", partsFolder(), destination()},
        {"both in memory", memory.filePath(QStringLiteral("Parts")), memory.filePath(QStringLiteral("Downloads"))},
        {"parts in memory, folder on the disk", memory.filePath(QStringLiteral("Parts")), destination()},
        {"parts on the disk, folder in memory", partsFolder(), memory.filePath(QStringLiteral("Downloads"))},
    };
    const QList<QByteArray> contents = {pattern(mebibyte + 1, 'p'), pattern(9 * mebibyte + 3, 'q'), "end"};
    for (const Place &place : places) {
        SCOPED_TRACE(place.description);
        QDir(place.destination).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(place.parts));
        ASSERT_TRUE(QDir().mkpath(place.destination));
        QList<QUrl> parts;
        for (qsizetype index = 0; index < contents.size(); ++index) {
            const QString path = QDir(place.parts).filePath(QStringLiteral("%1.part").arg(index));
            writeFile(path, contents[index]);
            parts.append(QUrl::fromLocalFile(path));
        }

        const QUrl saved = FileAssembler::assemble(parts, QUrl::fromLocalFile(place.destination),
                                                   QStringLiteral("file.bin"), contents.join().size(), source, {});

        EXPECT_TRUE(readFile(saved.toLocalFile()) == contents.join());
        EXPECT_EQ(entries(place.destination), QStringList{QStringLiteral("file.bin")});
        if (device(place.parts) == device(place.destination))
            expectFirstPartTakenOthersUnchanged(parts, contents);
        else
            expectPartsUnchanged(parts, contents);
    }
}

/// A fresh folder on a file system that keeps user extended attributes, or none.
std::unique_ptr<QTemporaryDir> folderKeepingAttributes()
{
    const QStringList bases = {QDir::tempPath(), QStringLiteral("/var/tmp"), QCoreApplication::applicationDirPath()};
    for (const QString &base : bases) {
        auto folder = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("attributes-XXXXXX")));
        if (!folder->isValid())
            continue;
        const QString probe = folder->filePath(QStringLiteral("probe"));
        writeFile(probe, {});
        if (::setxattr(QFile::encodeName(probe).constData(), "user.probe", "1", 1, 0) == 0)
            return folder;
    }
    return nullptr;
}

TEST_F(FileAssemblerTest, MarksTheFileAsAWebDownload)
{
    const std::unique_ptr<QTemporaryDir> folder = folderKeepingAttributes();
    if (!folder)
        GTEST_SKIP() << "no file system under the temporary folder, /var/tmp or the build folder keeps user "
                        "extended attributes, so the marks cannot be read back here";

    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const QUrl saved = FileAssembler::assemble(makeParts({"abc"}), QUrl::fromLocalFile(folder->path()),
                                               QStringLiteral("report.pdf"), 3, source, {});
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);
    const QString path = saved.toLocalFile();

    EXPECT_EQ(userAttributeNames(path),
              (QStringList{
                  QStringLiteral("user.orvella.quarantine.agent"),
                  QStringLiteral("user.orvella.quarantine.agent_id"),
                  QStringLiteral("user.orvella.quarantine.time"),
                  QStringLiteral("user.orvella.quarantine.type"),
                  QStringLiteral("user.xdg.origin.url"),
              }));
    EXPECT_EQ(attribute(path, "user.xdg.origin.url"),
              QByteArray("https://example.com/files/annual%20report%20%C3%BC.pdf?key=a%20b#top"));
    EXPECT_EQ(attribute(path, "user.orvella.quarantine.agent"), QByteArray("Orvella"));
    EXPECT_EQ(attribute(path, "user.orvella.quarantine.agent_id"), QByteArray(Quarantine::applicationIdentifier));
    EXPECT_EQ(attribute(path, "user.orvella.quarantine.type"), QByteArray("web-download"));

    const QByteArray time = attribute(path, "user.orvella.quarantine.time").value_or("(missing)");
    const QDateTime marked = QDateTime::fromString(QString::fromUtf8(time), Qt::ISODate);
    EXPECT_TRUE(time.endsWith('Z')) << time.constData();
    EXPECT_TRUE(marked.isValid() && marked >= before && marked <= after) << time.constData();
}

TEST_F(FileAssemblerTest, RecordsTheOriginWithoutCredentialsAndOnlyWhenItFits)
{
    const std::unique_ptr<QTemporaryDir> folder = folderKeepingAttributes();
    if (!folder)
        GTEST_SKIP() << "no file system here keeps user extended attributes";

    struct OriginCase
    {
        const char *description;
        QUrl source;
        std::optional<QByteArray> origin; // none: too long for some or all file systems, so not checked
    };
    const QString crowdingPath = QStringLiteral("/") + QString(3950, u'a');
    const QString longPath = QStringLiteral("/") + QString(8 * 1024, u'a');
    const QString hugePath = QStringLiteral("/") + QString(70 * 1024, u'a');
    const QList<OriginCase> cases = {
        {"user name and password", QUrl(QStringLiteral("https://ann:s3cret@example.com/f.zip")),
         QByteArray("https://example.com/f.zip")},
        {"user name alone", QUrl(QStringLiteral("http://ann@example.com:8080/f.zip?x=1")),
         QByteArray("http://example.com:8080/f.zip?x=1")},
        // ext4 keeps about 4 KB for all of a file's values: a link of about 3,900 bytes still fits
        // but would leave no room for the other marks. No file system keeps more than 64 KiB in one.
        {"link crowding out the other marks", QUrl(QStringLiteral("https://example.com") + crowdingPath), std::nullopt},
        {"8 KiB link", QUrl(QStringLiteral("https://example.com") + longPath), std::nullopt},
        {"70 KiB link", QUrl(QStringLiteral("https://example.com") + hugePath), std::nullopt},
    };
    for (const OriginCase &originCase : cases) {
        SCOPED_TRACE(originCase.description);
        const QUrl saved = FileAssembler::assemble(makeParts({"abc"}), QUrl::fromLocalFile(folder->path()),
                                                   QStringLiteral("file.zip"), 3, originCase.source, {});
        const QString path = saved.toLocalFile();
        EXPECT_EQ(readFile(path), "abc");
        if (originCase.origin) {
            EXPECT_EQ(attribute(path, "user.xdg.origin.url"), originCase.origin);
        }
        // The other marks are there whatever became of the origin.
        EXPECT_EQ(attribute(path, "user.orvella.quarantine.type"), QByteArray("web-download"));
        QFile::remove(path);
    }
}

} // namespace

namespace {

/// Joins for a download, as the engine runs them: with its id and a record beside the parts.
class OwnedJoinTest : public FileAssemblerTest
{
protected:
    [[nodiscard]] QString recordPath() const { return QDir(partsFolder()).filePath(QStringLiteral(".join")); }
    [[nodiscard]] FileAssembler::Owner owner() const { return {m_id, QUrl::fromLocalFile(recordPath())}; }
    [[nodiscard]] QString hidden() const { return QDir(destination()).filePath(QStringLiteral(".joining.download")); }
    [[nodiscard]] QString firstPart() const { return QDir(partsFolder()).filePath(QStringLiteral("0.part")); }
    [[nodiscard]] QString secondPart() const { return QDir(partsFolder()).filePath(QStringLiteral("1.part")); }

    [[nodiscard]] QUrl assembleOwned(const QList<QUrl> &parts, std::optional<qint64> expectedSize) const
    {
        return FileAssembler::assemble(parts, QUrl::fromLocalFile(destination()), QStringLiteral("report.pdf"),
                                       expectedSize, source, {}, owner());
    }

    /// What a join of "abc" and "de" had recorded, the saved name once it was about to move.
    void writeRecord(bool named) const
    {
        JoinRecord record{hidden(), firstPart(), 3, std::nullopt, 0};
        if (named) {
            record.target = QDir(destination()).filePath(QStringLiteral("report.pdf"));
            record.size = 5;
        }
        record.write(recordPath());
    }

    QUuid m_id = QUuid::createUuid();
};

/// Whether the file system under `path` keeps user extended attributes.
bool keepsMarks(const QString &path)
{
    return ::getxattr(QFile::encodeName(path).constData(), "user.orvella.item", nullptr, 0) >= 0 || errno != ENOTSUP;
}

TEST_F(OwnedJoinTest, MarksTheFileAsTheDownloadsAndRecordsItsName)
{
    ASSERT_TRUE(QDir().mkpath(destination()));
    writeFile(QDir(destination()).filePath(QStringLiteral("report.pdf")), "someone else's");
    const QUrl saved = assembleOwned(makeParts({"abc", "de"}), 5);

    const QString path = saved.toLocalFile();
    EXPECT_EQ(path, QDir(destination()).filePath(QStringLiteral("report (1).pdf")));
    EXPECT_EQ(readFile(path), "abcde");
    const std::optional<JoinRecord> record = JoinRecord::read(recordPath());
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->target, path);
    EXPECT_EQ(record->size, 5);
    if (keepsMarks(path)) {
        EXPECT_EQ(attribute(path, "user.orvella.item"), m_id.toString(QUuid::WithoutBraces).toUpper().toLatin1());
        // Another download's record naming the file does not make it that download's.
        EXPECT_EQ(FileAssembler::recover({QUuid::createUuid(), QUrl::fromLocalFile(recordPath())}), std::nullopt);
        record->write(recordPath());
    }

    // A start after a crash before the completion was saved finds the file, and keeps the record
    // until the parts go.
    EXPECT_EQ(FileAssembler::recover(owner()), saved);
    EXPECT_TRUE(QFile::exists(recordPath()));
    EXPECT_EQ(readFile(path), "abcde");
}

TEST_F(OwnedJoinTest, AFailedJoinLeavesNoRecord)
{
    const QList<QByteArray> contents = {"abc", "de"};
    const QList<QUrl> parts = makeParts(contents);
    EXPECT_THROW((void)assembleOwned(parts, 6), DownloadError);
    EXPECT_FALSE(QFile::exists(recordPath()));
    expectPartsUnchanged(parts, contents);
    EXPECT_EQ(entries(destination()), QStringList());
}

TEST_F(OwnedJoinTest, RecoveryUndoesAJoinCutShortBeforeItsFileHadItsName)
{
    struct CutCase
    {
        const char *description;
        /// The first part's place, or none when the hidden file took it over.
        std::optional<QByteArray> firstPart;
        /// The hidden file, or none when it was not made yet.
        std::optional<QByteArray> hidden;
        bool named;
    };
    const QList<CutCase> cases = {
        {"before the first rename", QByteArray("abc"), std::nullopt, false},
        {"after the first rename, while the second part is appended", std::nullopt, QByteArray("abcd"), false},
        {"before the final rename", std::nullopt, QByteArray("abcde"), true},
        {"while a copy is written beside the first part", QByteArray("abc"), QByteArray("ab"), false},
        {"with a hidden file too short to hold the first part", std::nullopt, QByteArray("ab"), false},
    };
    for (const CutCase &cutCase : cases) {
        SCOPED_TRACE(cutCase.description);
        ASSERT_TRUE(QDir(destination()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(destination()));
        QFile::remove(firstPart());
        if (cutCase.firstPart)
            writeFile(firstPart(), *cutCase.firstPart);
        writeFile(secondPart(), "de");
        if (cutCase.hidden)
            writeFile(hidden(), *cutCase.hidden);
        writeRecord(cutCase.named);

        EXPECT_EQ(FileAssembler::recover(owner()), std::nullopt);

        EXPECT_EQ(entries(destination()), QStringList());
        EXPECT_FALSE(QFile::exists(recordPath()));
        EXPECT_EQ(readFile(secondPart()), "de");
        const bool restorable = cutCase.firstPart || cutCase.hidden->size() >= 3;
        EXPECT_EQ(readFile(firstPart()), restorable ? QByteArray("abc") : QByteArray("(unreadable)"));
    }
}

TEST_F(OwnedJoinTest, RecoveryFinishesAMoveThroughAHardLinkThatWasCutShort)
{
    const QUrl saved = assembleOwned(makeParts({"abc", "de"}), 5);
    std::optional<JoinRecord> record = JoinRecord::read(recordPath());
    ASSERT_TRUE(record.has_value());
    // The new name was linked, the hidden one not yet removed.
    ASSERT_EQ(
        ::link(QFile::encodeName(saved.toLocalFile()).constData(), QFile::encodeName(record->temporary).constData()),
        0);

    EXPECT_EQ(FileAssembler::recover(owner()), saved);
    EXPECT_EQ(entries(destination()), QStringList{QStringLiteral("report.pdf")});
    EXPECT_EQ(readFile(saved.toLocalFile()), "abcde");
}

TEST_F(OwnedJoinTest, RecoveryWithoutARecordChangesNothing)
{
    ASSERT_TRUE(QDir().mkpath(destination()));
    writeFile(hidden(), "abcde");
    writeFile(secondPart(), "de");
    EXPECT_EQ(FileAssembler::recover(owner()), std::nullopt);
    EXPECT_EQ(readFile(hidden()), "abcde");
    EXPECT_EQ(readFile(secondPart()), "de");
}

} // namespace
