#include "files/AtomicFile.h"

#include "errors/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

/// What mkostemp makes of the name it is given: six letters or digits in place of the X's.
constexpr char temporarySuffix[] = ".XXXXXX";

/// Writes `pieces` one after the other, gathered into few calls, without joining them in memory.
void writeAll(int descriptor, const QList<QByteArrayView> &pieces, const QString &path)
{
    std::vector<iovec> vectors;
    vectors.reserve(std::size_t(pieces.size()));
    for (const QByteArrayView piece : pieces) {
        if (!piece.isEmpty())
            vectors.push_back({const_cast<char *>(piece.data()), std::size_t(piece.size())});
    }
    const long batch = std::max(1L, ::sysconf(_SC_IOV_MAX));
    for (std::size_t next = 0; next < vectors.size();) {
        const int count = int(std::min<std::size_t>(vectors.size() - next, std::size_t(batch)));
        ssize_t written = ::writev(descriptor, vectors.data() + next, count);
        if (written < 0 && errno != EINTR)
            throw FileError::fromErrno(path);
        // A short write leaves the rest of a piece for the next call.
        while (written > 0) {
            iovec &vector = vectors[next];
            const std::size_t taken = std::min(vector.iov_len, std::size_t(written));
            vector.iov_base = static_cast<char *>(vector.iov_base) + taken;
            vector.iov_len -= taken;
            written -= ssize_t(taken);
            if (vector.iov_len == 0)
                ++next;
        }
    }
}

} // namespace

bool AtomicFile::write(const QString &path, const QList<QByteArrayView> &pieces,
                       const std::function<bool()> &superseded)
{
    QByteArray temporary = QFile::encodeName(path) + temporarySuffix;
    // Readable by its owner only: the snapshot holds every link, with any password in it.
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC); // created 0600
    if (descriptor < 0)
        throw FileError::fromErrno(path);
    const auto closing = qScopeGuard([descriptor] { ::close(descriptor); });
    try {
        writeAll(descriptor, pieces, path);
        if (superseded && superseded()) {
            ::unlink(temporary.constData());
            return false;
        }
        if (::fdatasync(descriptor) != 0)
            throw FileError::fromErrno(path);
        if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
            throw FileError::fromErrno(path);
    } catch (...) {
        ::unlink(temporary.constData());
        throw;
    }
    return true;
}

void AtomicFile::removeLeftovers(const QString &path)
{
    const QFileInfo file(path);
    const QString prefix = file.fileName() + u'.';
    const QDir folder = file.dir();
    for (const QString &name : folder.entryList({prefix + u"??????"_s}, QDir::Files | QDir::Hidden)) {
        // Only mkostemp's own spelling: another file that merely starts with the name is left alone.
        const QStringView suffix = QStringView(name).sliced(prefix.size());
        if (std::all_of(suffix.begin(), suffix.end(),
                        [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; }))
            ::unlink(QFile::encodeName(folder.filePath(name)).constData());
    }
}
