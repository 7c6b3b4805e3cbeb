#include "files/FileAssembler.h"

#include "errors/CancellationError.h"
#include "errors/CrashPoint.h"
#include "errors/DownloadError.h"
#include "files/ExclusiveMove.h"
#include "errors/FileError.h"
#include "files/JoinRecord.h"
#include "files/OwnerMark.h"
#include "records/Filename.h"
#include "files/Quarantine.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QUuid>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

// Half the 1 MiB that the copy may hold at a time: writes of a whole mebibyte into the page cache were
// up to three times slower on the machine measured (bench/README.md), smaller ones were not.
constexpr qsizetype chunkSize = 512 * 1024;
constexpr int nameAttempts = 10'000;
// How much of the copy may wait in the page cache before its write to the disk is started, so
// that the disk writes while the copy goes on and the flush before the final name finds little left.
constexpr qint64 writeBackStep = 8 * 1024 * 1024;

void throwIfStopped(const std::stop_token &stop)
{
    if (stop.stop_requested())
        throw CancellationError();
}

/// Names the hidden files of joins; any fixed UUID serves.
const QUuid temporaryNamespace(QStringLiteral("{6D1C2A0E-3F4B-4E8A-9B57-0C2D8E4F1A63}"));

/// "." + a UUID + ".download": hidden, and the same at every join of the same first part, so the
/// next join of a download finds what a join cut short by a crash left behind.
QString temporaryName(const QList<QUrl> &parts)
{
    const QUuid uuid =
        parts.isEmpty() ? QUuid::createUuid() : QUuid::createUuidV5(temporaryNamespace, parts.first().toLocalFile());
    return QStringLiteral(".%1.download").arg(uuid.toString(QUuid::WithoutBraces).toUpper());
}

/// Reads up to one chunk; 0 at the end of the file.
qsizetype readChunk(int descriptor, char *buffer, const QString &path)
{
    for (;;) {
        const ssize_t length = ::read(descriptor, buffer, chunkSize);
        if (length >= 0)
            return length;
        if (errno != EINTR)
            throw FileError::fromErrno(path);
    }
}

/// Whether the kernel's copy between files always writes the bytes anew on the file system of
/// `descriptor`. Where a file system can share blocks between files, the kernel may clone instead.
bool copiesEveryByte(int descriptor)
{
    struct statfs info = {};
    return ::fstatfs(descriptor, &info) == 0 && (info.f_type == EXT4_SUPER_MAGIC || info.f_type == TMPFS_MAGIC);
}

bool exists(const QString &path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

/// Cuts the hidden file at `temporary` back to the `size` bytes of the first part it took over and
/// renames it back to `firstPart`; false, with the file left where it is, when that cannot be done.
bool returnFirstPart(const QString &temporary, const QString &firstPart, qint64 size)
{
    const QByteArray native = QFile::encodeName(temporary);
    struct stat status = {};
    // A shorter file does not hold the whole part: lengthening it would only add zeros.
    if (::stat(native.constData(), &status) != 0 || status.st_size < size || ::truncate(native.constData(), size) != 0)
        return false;
    try {
        return ExclusiveMove::move(temporary, firstPart);
    } catch (const FileError &) {
        return false;
    }
}

/// The hidden file that the parts are joined into. Where it can, it starts as the first part
/// itself, renamed into the target folder, so that part is never copied. Unless it gets its
/// final name, it goes when this object goes, and a first part it took over returns to its
/// place as it was.
class TemporaryFile
{
public:
    TemporaryFile(const QString &path, const QList<QUrl> &parts)
        : m_path(path)
        , m_nativePath(QFile::encodeName(m_path))
    {
        ::unlink(m_nativePath.constData());
        if (!parts.isEmpty() && takeOver(parts.first().toLocalFile()))
            return;
        m_descriptor = ::open(m_nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_descriptor < 0)
            throw DownloadError::disk(QStringLiteral("Cannot write to the selected folder."));
        m_copiesInKernel = copiesEveryByte(m_descriptor);
    }

    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    ~TemporaryFile() { discard(); }

    [[nodiscard]] int descriptor() const { return m_descriptor; }
    [[nodiscard]] const QString &path() const { return m_path; }
    /// How many of the parts the file already holds: 1 when it took over the first part.
    [[nodiscard]] qsizetype partsHeld() const { return m_firstPart ? 1 : 0; }
    /// The bytes the file already holds.
    [[nodiscard]] qint64 bytesHeld() const { return m_firstPart ? m_firstPart->size : 0; }

    /// Writes all of `data`, however many calls the system needs for it.
    void append(const char *data, qsizetype size)
    {
        while (size > 0) {
            const ssize_t written = ::write(m_descriptor, data, size_t(size));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                throw FileError::fromErrno(m_path);
            data += written;
            size -= written;
            m_length += written;
        }
        startWriteBack();
    }

    /// Copies up to one chunk from the open part at `partPath` to the end of the file, in the
    /// kernel where that never shares blocks, else through `buffer`; 0 at the part's end. Throws
    /// CancellationError, with nothing of the chunk written, once `stop` is requested.
    qsizetype appendChunk(int part, const QString &partPath, char *buffer, const std::stop_token &stop)
    {
        if (m_copiesInKernel) {
            throwIfStopped(stop);
            if (const qsizetype length = copyInKernel(part, partPath); length >= 0) {
                m_length += length;
                startWriteBack();
                return length;
            }
        }
        const qsizetype length = readChunk(part, buffer, partPath);
        // A chunk read after the stop is dropped rather than written.
        throwIfStopped(stop);
        append(buffer, length);
        return length;
    }

    /// Flushes the file to permanent storage, then closes it.
    void commit()
    {
        if (::fsync(m_descriptor) != 0)
            throw FileError::fromErrno(m_path);
        // Linux releases the descriptor even when close reports an error, so it must not be closed again.
        const int result = ::close(std::exchange(m_descriptor, -1));
        if (result != 0)
            throw FileError::fromErrno(m_path);
    }

    /// Moves the file to `target` unless anything, file or folder, exists there; false when it does.
    [[nodiscard]] bool moveTo(const QString &target)
    {
        m_moved = ExclusiveMove::move(m_path, target);
        return m_moved;
    }

private:
    struct FirstPart
    {
        QString path;
        qint64 size = 0;
    };

    /// Renames the regular file `part` to this file's name and opens it for appending; false,
    /// with nothing changed, where the rename cannot be done (another file system, for one).
    bool takeOver(const QString &part)
    {
        struct stat status = {};
        if (::stat(QFile::encodeName(part).constData(), &status) != 0 || !S_ISREG(status.st_mode))
            return false;
        ORVELLA_CRASH_POINT("join.before-first-rename");
        try {
            if (!ExclusiveMove::move(part, m_path))
                return false;
        } catch (const FileError &) {
            return false;
        }
        ORVELLA_CRASH_POINT("join.after-first-rename");
        m_firstPart = FirstPart{part, qint64(status.st_size)};
        m_length = m_writtenBack = m_firstPart->size;
        // Positioned at the end rather than opened for appending, which the kernel's copy refuses.
        m_descriptor = ::open(m_nativePath.constData(), O_WRONLY | O_CLOEXEC);
        if (m_descriptor < 0 || ::lseek(m_descriptor, 0, SEEK_END) < 0) {
            // Thrown from the constructor, so the destructor will not give the part back.
            const FileError error = FileError::fromErrno(m_path);
            discard();
            throw error;
        }
        m_copiesInKernel = copiesEveryByte(m_descriptor);
        return true;
    }

    /// Copies up to one chunk from `part` to the end of the file without a pass through user memory;
    /// -1, with nothing copied, where the kernel cannot copy between these two files.
    qsizetype copyInKernel(int part, const QString &partPath)
    {
        ssize_t copied = 0;
        do
            copied = ::copy_file_range(part, nullptr, m_descriptor, nullptr, size_t(chunkSize), 0);
        while (copied < 0 && errno == EINTR);
        if (copied >= 0)
            return copied;
        const int error = errno;
        if (error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
            m_copiesInKernel = false;
            return -1;
        }
        const bool writing = error == ENOSPC || error == EDQUOT || error == EFBIG;
        throw FileError(error, writing ? m_path : partPath);
    }

    /// Starts the disk's write of the newest bytes, without waiting for it, once a step's worth has
    /// gathered. Only a head start: the flush in commit() is what makes the file safe, and finds
    /// any failure.
    void startWriteBack()
    {
        if (m_length - m_writtenBack < writeBackStep)
            return;
        ::sync_file_range(m_descriptor, m_writtenBack, m_length - m_writtenBack, SYNC_FILE_RANGE_WRITE);
        m_writtenBack = m_length;
    }

    /// Gives a first part that was taken over back and removes the file, unless it was moved.
    void discard()
    {
        if (!m_moved && m_firstPart)
            giveBackFirstPart();
        if (m_descriptor >= 0)
            ::close(std::exchange(m_descriptor, -1));
        if (!m_moved)
            ::unlink(m_nativePath.constData());
    }

    /// Cuts the file back to the first part's bytes and renames it back. Should that fail, the
    /// file is only removed: the download then fetches that part again.
    void giveBackFirstPart() { m_moved = returnFirstPart(m_path, m_firstPart->path, m_firstPart->size); }

    QString m_path;
    QByteArray m_nativePath;
    int m_descriptor = -1;
    std::optional<FirstPart> m_firstPart;
    bool m_copiesInKernel = false;
    qint64 m_length = 0;
    qint64 m_writtenBack = 0;
    bool m_moved = false;
};

QDir createFolder(const QString &path)
{
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(path).toStdString(), error);
    if (error)
        throw FileError(error.value(), path);
    return QDir(path);
}

/// Lets the page cache drop the part's bytes from `from` to `to`, which the join has copied. The
/// part itself is untouched; its flushed pages are only released, so that the copy's new pages
/// can reuse memory the system already holds rather than pages it must fault in afresh.
void releaseCopied(int part, qint64 from, qint64 to)
{
    // A length of 0 would name everything from `from` to the file's end.
    if (to > from)
        ::posix_fadvise(part, off_t(from), off_t(to - from), POSIX_FADV_DONTNEED);
}

/// Appends the part at `path` to `target`; returns its length.
qint64 appendPart(const QString &path, TemporaryFile &target, char *buffer, const std::stop_token &stop)
{
    const int part = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (part < 0)
        throw FileError::fromErrno(path);
    const auto closePart = qScopeGuard([part] { ::close(part); });
    qint64 copied = 0;
    qint64 released = 0;
    while (const qsizetype length = target.appendChunk(part, path, buffer, stop)) {
        copied += length;
        if (copied - released >= writeBackStep)
            releaseCopied(part, std::exchange(released, copied), copied);
    }
    releaseCopied(part, released, copied);
    return copied;
}

qint64 appendParts(const QList<QUrl> &parts, TemporaryFile &target, const std::stop_token &stop)
{
    // One buffer for the whole call: the joined file is never held in memory.
    const auto buffer = std::make_unique_for_overwrite<char[]>(chunkSize);
    qint64 total = 0;
    for (const QUrl &part : parts) {
        throwIfStopped(stop);
        total += appendPart(part.toLocalFile(), target, buffer.get(), stop);
    }
    return total;
}

/// `name` for attempt 0, else "base (n).ext", where ext follows the name's last dot.
QString candidateName(const QString &name, int attempt)
{
    if (attempt == 0)
        return name;
    const QString number = QStringLiteral(" (%1)").arg(attempt);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return name + number;
    const QString extension = name.mid(dot + 1);
    const QString base = name.left(dot);
    return extension.isEmpty() ? base + number : base + number + u'.' + extension;
}

/// The record of a join that has an owner: written before each rename, so that what the rename
/// does is known after a crash, and removed when the join fails, after its hidden file is gone.
class Journal
{
public:
    Journal(const std::optional<FileAssembler::Owner> &owner, const QString &temporary, const QList<QUrl> &parts)
    {
        if (!owner)
            return;
        m_path = owner->record.toLocalFile();
        m_record.temporary = temporary;
        if (!parts.isEmpty()) {
            m_record.firstPart = parts.first().toLocalFile();
            struct stat status = {};
            if (::stat(QFile::encodeName(m_record.firstPart).constData(), &status) == 0)
                m_record.firstPartSize = qint64(status.st_size);
        }
        m_record.write(*m_path);
    }
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;
    ~Journal()
    {
        if (m_path && !m_kept)
            ::unlink(QFile::encodeName(*m_path).constData());
    }

    /// Records that the whole file of `size` bytes is about to be moved to `target`.
    void naming(const QString &target, qint64 size)
    {
        if (!m_path)
            return;
        m_record.target = target;
        m_record.size = size;
        m_record.write(*m_path);
    }
    /// The join succeeded: the record names its file until the download's parts go.
    void keep() { m_kept = true; }

private:
    std::optional<QString> m_path;
    JoinRecord m_record;
    bool m_kept = false;
};

/// Gives the file of `size` bytes the first free candidate name; the name is decided at the moment of the move.
QString moveToFreeName(TemporaryFile &file, const QDir &folder, const QString &name, qint64 size, Journal &journal,
                       const std::stop_token &stop)
{
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        throwIfStopped(stop);
        const QString target = folder.filePath(candidateName(name, attempt));
        // A name seen taken is passed over before the record names it; the move itself still never replaces.
        if (exists(target))
            continue;
        journal.naming(target, size);
        ORVELLA_CRASH_POINT("join.before-final-rename");
        if (file.moveTo(target)) {
            ORVELLA_CRASH_POINT("join.after-final-rename");
            return target;
        }
    }
    throw DownloadError::disk(QStringLiteral("Too many files already have this name."));
}

} // namespace

QUrl FileAssembler::assemble(const QList<QUrl> &parts, const QUrl &destination, const QString &filename,
                             std::optional<qint64> expectedSize, const QUrl &source, std::stop_token stop,
                             const std::optional<Owner> &owner)
{
    const QDir folder = createFolder(destination.toLocalFile());
    throwIfStopped(stop);
    const QString temporary = folder.filePath(temporaryName(parts));
    // Before the hidden file, and gone after it: a crash at any point finds it named in the record.
    Journal journal(owner, temporary, parts);
    TemporaryFile file(temporary, parts);
    const qint64 total = file.bytesHeld() + appendParts(parts.sliced(file.partsHeld()), file, stop);
    if (expectedSize && total != *expectedSize)
        throw DownloadError::truncated();
    // Marked through the open descriptor before the flush, so the marks reach the disk with the data;
    // the owner's mark first, so that a long origin never crowds it out.
    if (owner)
        OwnerMark::set(file.descriptor(), file.path(), owner->id);
    Quarantine::mark(file.descriptor(), file.path(), source);
    file.commit();
    const QString saved = moveToFreeName(file, folder, Filename::safe(filename), total, journal, stop);
    journal.keep();
    return QUrl::fromLocalFile(saved);
}

std::optional<QUrl> FileAssembler::recover(const Owner &owner)
{
    const QString recordPath = owner.record.toLocalFile();
    const std::optional<JoinRecord> record = JoinRecord::read(recordPath);
    const bool named = record && record->target && OwnerMark::isOwnedBy(*record->target, owner.id, record->size);
    if (record && exists(record->temporary)) {
        const QByteArray temporary = QFile::encodeName(record->temporary);
        struct stat hidden = {};
        struct stat saved = {};
        // A move through a hard link that stopped before it removed the old name: both names are the one file.
        const bool linked = named && ::stat(temporary.constData(), &hidden) == 0
            && ::stat(QFile::encodeName(*record->target).constData(), &saved) == 0 && hidden.st_dev == saved.st_dev
            && hidden.st_ino == saved.st_ino;
        if (linked) {
            ::unlink(temporary.constData());
            return QUrl::fromLocalFile(*record->target);
        }
        if (record->firstPart.isEmpty() || exists(record->firstPart)
            || !returnFirstPart(record->temporary, record->firstPart, record->firstPartSize))
            ::unlink(temporary.constData());
    } else if (named) {
        return QUrl::fromLocalFile(*record->target);
    }
    ::unlink(QFile::encodeName(recordPath).constData());
    return std::nullopt;
}
