#include "files/DownloadRepository.h"

#include "errors/CorruptDataError.h"
#include "errors/DecodingError.h"
#include "errors/FileError.h"
#include "records/JsonReader.h"
#include "records/RecordJson.h"
#include "records/JsonWriter.h"
#include "records/SavedForm.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 currentVersion = 1;
/// Part folders waiting to be deleted; the dot keeps them apart from the folders named by UUIDs.
const QString setAsidePrefix = QStringLiteral(".removed-");

std::filesystem::path fileSystemPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

/// `relative` inside the folder that `folder` names, as a file URL.
QUrl appending(const QUrl &folder, const QString &relative)
{
    QString path = folder.toLocalFile();
    if (!path.endsWith(u'/'))
        path += u'/';
    return QUrl::fromLocalFile(path + relative);
}

void createFolders(const QString &path)
{
    std::error_code error;
    std::filesystem::create_directories(fileSystemPath(path), error);
    if (error)
        throw FileError(error.value(), path);
}

/// Creates the data folder for its owner alone (its parents as usual); an existing one is kept as it is.
void createPrivateFolder(const QString &path)
{
    const QString parent = QFileInfo(QDir::cleanPath(path)).path();
    createFolders(parent);
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        throw FileError::fromErrno(path);
    if (!QFileInfo(path).isDir())
        throw FileError(ENOTDIR, path);
}

/// Closes a file descriptor when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { ::close(m_descriptor); }

    [[nodiscard]] int get() const noexcept { return m_descriptor; }

private:
    int m_descriptor;
};

/// Plain read(2) calls, so that a failure (a folder in the file's place, say) reports its own errno.
/// The contents land straight in a buffer with room for the JSON reader's padding.
QByteArray readWholeFile(const QString &path)
{
    const int opened = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (opened < 0)
        throw FileError::fromErrno(path);
    const Descriptor descriptor(opened);
    struct stat status
    {
    };
    const qsizetype expected = ::fstat(descriptor.get(), &status) == 0 ? qsizetype(status.st_size) : 0;
    constexpr qsizetype chunk = 64 * 1024;
    QByteArray contents(expected + chunk + JsonReader::padding, Qt::Uninitialized);
    qsizetype size = 0;
    for (;;) {
        // A file that grows while it is read gets more room.
        if (contents.size() - size < chunk + JsonReader::padding)
            contents.resize(contents.size() * 2);
        const ssize_t count =
            ::read(descriptor.get(), contents.data() + size, std::size_t(contents.size() - size - JsonReader::padding));
        if (count == 0) {
            contents.resize(size); // keeps the capacity, and with it the padding
            return contents;
        }
        if (count < 0 && errno != EINTR)
            throw FileError::fromErrno(path);
        if (count > 0)
            size += count;
    }
}

/// The file mapped into memory, with zeroed room after it for the JSON reader's padding: the page cache
/// already holds it, so nothing is copied. None for a file that is not a plain one, empty, or cannot be
/// mapped; it is then read.
std::optional<DownloadRepository::LoadedText> mapWholeFile(const QString &path)
{
    const int opened = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (opened < 0)
        return std::nullopt;
    const Descriptor descriptor(opened);
    struct stat status
    {
    };
    if (::fstat(descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0)
        return std::nullopt;
    const auto size = std::size_t(status.st_size);
    const auto page = std::size_t(::sysconf(_SC_PAGESIZE));
    const std::size_t length = (size + std::size_t(JsonReader::padding) + page - 1) / page * page;
    // Anonymous zeroed pages first, the file over their start: the padding beyond it reads as zeros.
    void *region = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
        return std::nullopt;
    if (::mmap(region, size, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, descriptor.get(), 0) == MAP_FAILED) {
        ::munmap(region, length);
        return std::nullopt;
    }
    std::shared_ptr<const void> owner(region,
                                      [length](const void *mapped) { ::munmap(const_cast<void *>(mapped), length); });
    return DownloadRepository::LoadedText{std::move(owner),
                                          QByteArrayView(static_cast<const char *>(region), qsizetype(size))};
}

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

/// A temporary file next to `path`, flushed to disk, then renamed over it. The file is
/// readable by its owner only: it holds every link, with any password in it.
/// False, leaving the file as it was, when `superseded` says before the flush that a newer text is on its way.
bool writeAtomically(const QString &path, const QList<QByteArrayView> &pieces, const std::function<bool()> &superseded)
{
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const int opened = ::mkostemp(temporary.data(), O_CLOEXEC); // created 0600
    if (opened < 0)
        throw FileError::fromErrno(path);
    const Descriptor descriptor(opened);
    try {
        writeAll(descriptor.get(), pieces, path);
        if (superseded && superseded()) {
            ::unlink(temporary.constData());
            return false;
        }
        if (::fdatasync(descriptor.get()) != 0)
            throw FileError::fromErrno(path);
        if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
            throw FileError::fromErrno(path);
    } catch (...) {
        ::unlink(temporary.constData());
        throw;
    }
    return true;
}

constexpr std::size_t hugePage = 2 * 1024 * 1024;

/// Asks the kernel to back the whole 2 MiB pages inside this memory of ours with huge pages, where it
/// does so on request: a large library's items then cost a few page faults instead of one per 4 KiB,
/// each of which a virtual machine makes slow. Only a hint: without such pages nothing changes.
void adviseHugePages(const void *begin, std::size_t length)
{
    constexpr std::uintptr_t huge = hugePage;
    const auto first = (reinterpret_cast<std::uintptr_t>(begin) + huge - 1) / huge * huge;
    const auto last = (reinterpret_cast<std::uintptr_t>(begin) + length) / huge * huge;
    if (first < last)
        ::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
}

/// Memory that the calling thread's allocator hands out next, taken ahead in pieces and turned into huge
/// pages before a decoding thread fills it with small values (the items' texts, links and lists): these
/// would otherwise touch fresh memory 4 KiB at a time, which is most of a large library's start on a
/// virtual machine. Only whole 2 MiB pages inside consecutive pieces of our own are collapsed; the pieces
/// that start in them are given back to the allocator for the values to take, while the last piece stays
/// held, so that the allocator does not hand the free huge pages back to the system. Where the allocator
/// does not hand out consecutive pieces, or the kernel makes no huge pages, the pieces are held until the
/// decode ends.
class HeapAhead
{
public:
    /// Huge pages for about `bytes`, rounded up to whole ones, after those of `previous`, whose last piece
    /// was given back: the first pieces may lie in its huge pages, and are given back too.
    explicit HeapAhead(std::size_t bytes, const HeapAhead *previous = nullptr)
    {
        const std::size_t wanted = (bytes + hugePage - 1) / hugePage * hugePage;
        // Reserved first: the list must not grow between the pieces.
        m_pieces.reserve((wanted + 2 * hugePage) / piece + 1);
        // Pieces until one starts after the wanted huge pages, counted from the first whole one.
        std::uintptr_t until = 0;
        for (std::size_t taken = 0; taken < wanted + 2 * hugePage; taken += piece) {
            void *memory = std::malloc(piece);
            if (!memory)
                break;
            m_pieces.push_back(static_cast<char *>(memory));
            const auto at = reinterpret_cast<std::uintptr_t>(memory);
            if (until == 0)
                until = (at + hugePage - 1) / hugePage * hugePage + wanted;
            if (at >= until)
                break;
        }
        std::size_t first = 0;
        for (std::size_t next = 1; next <= m_pieces.size(); ++next) {
            // A run of pieces that follow each other in memory ends here.
            if (next < m_pieces.size() && m_pieces[next] > m_pieces[next - 1]
                && std::size_t(m_pieces[next] - m_pieces[next - 1]) < piece + 64)
                continue;
            const auto begin = (place(first) + hugePage - 1) / hugePage * hugePage;
            const auto end = std::min(place(next - 1) / hugePage * hugePage, begin + wanted);
            if (begin < end && end - begin > m_end - m_begin
                && ::madvise(reinterpret_cast<void *>(begin), end - begin, collapse) == 0) {
                m_begin = begin;
                m_end = end;
            }
            first = next;
        }
        for (std::size_t index = 0; index + 1 < m_pieces.size(); ++index) {
            if (holds(place(index)) || (previous && previous->holds(place(index)))) {
                std::free(m_pieces[index]);
                m_pieces[index] = nullptr;
            }
        }
    }
    HeapAhead(const HeapAhead &) = delete;
    HeapAhead &operator=(const HeapAhead &) = delete;
    ~HeapAhead()
    {
        for (char *memory : m_pieces)
            std::free(memory);
    }

    /// Whether any huge pages were made.
    [[nodiscard]] bool made() const { return m_begin < m_end; }
    /// Whether a value just made at `recent` leaves room to spare in the huge pages; a value elsewhere
    /// (below them, or shared with an earlier one) says nothing against it.
    [[nodiscard]] bool hasRoom(const void *recent) const
    {
        const auto at = reinterpret_cast<std::uintptr_t>(recent);
        return at < m_begin || at + 2 * piece <= m_end;
    }
    /// Gives back the last piece, so that the next pieces follow on where the values now are.
    void releaseLast()
    {
        std::free(m_pieces.back());
        m_pieces.back() = nullptr;
    }

private:
    /// Below the size that the allocator maps on its own instead of taking it from the thread's heap.
    static constexpr std::size_t piece = 96 * 1024;
    /// Linux 6.1's synchronous collapse into huge pages; older kernels refuse it and nothing changes.
    static constexpr int collapse = 25;

    [[nodiscard]] bool holds(std::uintptr_t at) const { return at >= m_begin && at < m_end; }
    [[nodiscard]] std::uintptr_t place(std::size_t index) const
    {
        return reinterpret_cast<std::uintptr_t>(m_pieces[index]);
    }

    std::vector<char *> m_pieces;
    /// The huge pages made, given back to the allocator.
    std::uintptr_t m_begin = 0;
    std::uintptr_t m_end = 0;
};

/// Huge pages ahead for each decoding thread, one at a time as its items fill them.
class HeapsAhead
{
public:
    /// Fewer items fit in a few megabytes, which is not worth it.
    static constexpr qsizetype worthFrom = 4096;

    /// Called by a decoding thread after each item it built.
    void built(const DownloadItem &item)
    {
        struct Ahead
        {
            quint64 decode = 0;
            HeapAhead *heap = nullptr;
            bool stopped = false;
            unsigned items = 0;
        };
        thread_local Ahead ahead;
        if (ahead.decode != m_decode)
            ahead = {m_decode};
        // Checked every few items, each of which takes about a kilobyte, by where the item's name was put.
        if (ahead.stopped || (ahead.heap && (++ahead.items % 8 != 0 || ahead.heap->hasRoom(item.filename.constData()))))
            return;
        if (ahead.heap)
            ahead.heap->releaseLast();
        auto heap = std::make_unique<HeapAhead>(hugePage, ahead.heap);
        ahead.stopped = !heap->made();
        ahead.heap = heap.get();
        const std::lock_guard lock(m_lock);
        m_heaps.push_back(std::move(heap));
    }

private:
    /// Tells this decode's threads from those of an earlier one, which kept their own state.
    static inline std::atomic<quint64> decodes = 0;

    const quint64 m_decode = ++decodes;
    std::mutex m_lock;
    std::vector<std::unique_ptr<HeapAhead>> m_heaps;
};

/// A library's items, built in place by the decoding threads in any order: the list is never filled with
/// empty items first, nor are decoded items moved into it. Room is left before the first item: new
/// downloads go to the top of the list, and the first of them would otherwise move every item into fresh
/// memory. A list that fills whole 2 MiB pages starts at the beginning of one and has room to the end of
/// its last, so that every page its items touch can be a huge page; the room around them is never touched.
class ItemSlots
{
public:
    explicit ItemSlots(qsizetype count)
        : m_count(count)
        , m_built(std::size_t(count))
    {
        constexpr qsizetype room = 64;
        constexpr std::uintptr_t huge = hugePage;
        constexpr auto itemsPerHugePage = qsizetype(huge / sizeof(DownloadItem));
        const bool large = count >= itemsPerHugePage;
        m_storage = QArrayDataPointer<DownloadItem>(
            QTypedArrayData<DownloadItem>::allocate(room + count + (large ? 2 * itemsPerHugePage + 2 : 0)));
        if (!large) {
            m_storage.setBegin(m_storage.data() + room);
            return;
        }
        const auto start = reinterpret_cast<std::uintptr_t>(m_storage.data());
        const auto boundary = (start + sizeof(DownloadItem) * room + huge - 1) / huge * huge;
        m_storage.setBegin(m_storage.data() + (boundary - start + sizeof(DownloadItem) - 1) / sizeof(DownloadItem));
        const auto end = reinterpret_cast<std::uintptr_t>(m_storage.data() + count);
        adviseHugePages(reinterpret_cast<const void *>(boundary), (end + huge - 1) / huge * huge - boundary);
    }
    ItemSlots(const ItemSlots &) = delete;
    ItemSlots &operator=(const ItemSlots &) = delete;
    ~ItemSlots()
    {
        if (m_storage.size != 0)
            return; // taken: the list owns the items
        for (qsizetype index = 0; index < m_count; ++index) {
            if (m_built[std::size_t(index)])
                m_storage.data()[index].~DownloadItem();
        }
    }

    /// Decodes item `index` into its place; threads may build distinct items at once.
    const DownloadItem &build(qsizetype index, const JsonReader &item)
    {
        const DownloadItem *built =
            new (m_storage.data() + index) DownloadItem(RecordJson::fromJson<DownloadItem>(item));
        m_built[std::size_t(index)] = 1;
        return *built;
    }

    /// The list, once every item is built.
    [[nodiscard]] QList<DownloadItem> take()
    {
        Q_ASSERT(std::all_of(m_built.cbegin(), m_built.cend(), [](char built) { return built != 0; }));
        m_storage.size = m_count;
        return QList<DownloadItem>(m_storage);
    }

private:
    QArrayDataPointer<DownloadItem> m_storage;
    qsizetype m_count;
    /// One flag per item, each written by the thread that built it (bytes: a packed bit could not be).
    std::vector<char> m_built;
};

DownloadRepository::Snapshot decodeSnapshot(QByteArrayView bytes)
{
    const JsonReader json = JsonReader::parse(QByteArray::fromRawData(bytes.data(), bytes.size()));
    return {
        json.member(u"version").integer(),
        RecordJson::fromJson<DownloadSettings>(json.member(u"settings")),
        json.member(u"items").elements(&RecordJson::fromJson<DownloadItem>),
    };
}

/// The same, parsing one item at a time, which keeps a large library's start quick and small; none
/// when the document is not of the usual shape or has a fault, which `decodeSnapshot` then names.
std::optional<DownloadRepository::Snapshot> decodeItemByItem(QByteArrayView bytes, QList<QByteArrayView> &itemTexts)
{
    std::optional<ItemSlots> items;
    QByteArrayView *textSlots = nullptr;
    // A start spends most of its time touching fresh memory for the items; a few threads share that.
    const int workers = int(std::clamp(std::thread::hardware_concurrency(), 1U, 4U));
    std::optional<HeapsAhead> heaps;
    try {
        const std::optional<JsonReader> json = JsonReader::parseListed(
            bytes, "items",
            [&](qsizetype count) {
                if (count >= HeapsAhead::worthFrom)
                    heaps.emplace();
                items.emplace(count);
                itemTexts.resize(count);
                textSlots = itemTexts.data();
            },
            [&](const JsonReader &item, QByteArrayView text, qsizetype index) {
                const DownloadItem &built = items->build(index, item);
                if (heaps)
                    heaps->built(built);
                textSlots[index] = text;
            },
            workers);
        if (json) {
            return DownloadRepository::Snapshot{
                json->member(u"version").integer(),
                RecordJson::fromJson<DownloadSettings>(json->member(u"settings")),
                items->take(),
            };
        }
    } catch (const DecodingError &) {
    }
    itemTexts.clear();
    return std::nullopt;
}

} // namespace

DownloadRepository::DownloadRepository(const QUrl &root)
    : m_root(root)
{
    if (!root.isLocalFile())
        throw FileError(EINVAL, root.toString());
    createPrivateFolder(root.toLocalFile());
}

QUrl DownloadRepository::stateURL() const
{
    return appending(m_root, u"state.json"_s);
}

std::optional<DownloadRepository::Snapshot> DownloadRepository::load() const
{
    const std::optional<LoadedText> text = loadText();
    if (!text)
        return std::nullopt;
    return decode(*text);
}

std::optional<DownloadRepository::LoadedText> DownloadRepository::loadText() const
{
    const QString path = stateURL().toLocalFile();
    if (!QFileInfo::exists(path))
        return std::nullopt;
    if (std::optional<LoadedText> mapped = mapWholeFile(path))
        return mapped;
    auto bytes = std::make_shared<const QByteArray>(readWholeFile(path));
    const QByteArrayView text(*bytes);
    return LoadedText{std::move(bytes), text};
}

DownloadRepository::Snapshot DownloadRepository::decode(const LoadedText &text, QList<QByteArrayView> *itemTexts)
{
    QList<QByteArrayView> texts;
    std::optional<Snapshot> quick = decodeItemByItem(text.text, texts);
    Snapshot snapshot = quick ? std::move(*quick) : decodeSnapshot(text.text);
    if (itemTexts)
        *itemTexts = std::move(texts);
    if (snapshot.version != currentVersion)
        throw CorruptDataError();
    return snapshot;
}

void DownloadRepository::save(const DownloadSettings &settings, const QList<DownloadItem> &items) const
{
    // Encode first: a value that cannot be written must not touch the file at all.
    QList<QByteArray> texts;
    texts.reserve(items.size());
    for (const DownloadItem &item : items)
        texts.append(RecordJson::toJson(item));
    write(settings, QList<QByteArrayView>(texts.cbegin(), texts.cend()));
}

bool DownloadRepository::write(const DownloadSettings &settings, const QList<QByteArrayView> &itemTexts,
                               const std::function<bool()> &superseded) const
{
    JsonWriter head;
    head.beginObject();
    head.member("version"_L1, currentVersion);
    head.key("settings"_L1);
    RecordJson::write(head, settings);
    head.key("items"_L1);
    head.beginArray();
    QList<QByteArrayView> pieces;
    pieces.reserve(2 * itemTexts.size() + 1);
    pieces.append(head.text());
    for (const QByteArrayView text : itemTexts) {
        if (pieces.size() > 1)
            pieces.append(QByteArrayView(","));
        pieces.append(text);
    }
    pieces.append(QByteArrayView("]}"));
    return writeAtomically(stateURL().toLocalFile(), pieces, superseded);
}

std::optional<DownloadRepository::FileStamp> DownloadRepository::stateStamp() const
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(stateURL().toLocalFile()).constData(), &status) != 0)
        return std::nullopt;
    return FileStamp{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
                     qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

QUrl DownloadRepository::folder(const QUuid &id) const
{
    return QUrl::fromLocalFile(partsFolder() + SavedForm::uuidText(id) + u'/');
}

QUrl DownloadRepository::part(const QUuid &id, qint64 index) const
{
    return appending(folder(id), QString::number(index) + u".part"_s);
}

void DownloadRepository::prepare(const QUuid &id) const
{
    createFolders(folder(id).toLocalFile());
}

void DownloadRepository::removeParts(const QUuid &id) const
{
    const auto aside = setAsideParts(id);
    if (!aside)
        return;
    std::error_code error;
    std::filesystem::remove_all(fileSystemPath(*aside), error);
    if (error)
        throw FileError(error.value(), *aside);
}

std::optional<QString> DownloadRepository::setAsideParts(const QUuid &id) const
{
    const QString path = QDir::cleanPath(folder(id).toLocalFile());
    const QString aside =
        partsFolder() + setAsidePrefix + SavedForm::uuidText(id) + u'-' + SavedForm::uuidText(QUuid::createUuid());
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0)
        return aside;
    if (errno == ENOENT)
        return std::nullopt;
    throw FileError::fromErrno(path);
}

QStringList DownloadRepository::setAsideFolders() const
{
    QStringList folders;
    const QDir parts(partsFolder());
    for (const QString &name : parts.entryList({setAsidePrefix + u'*'}, QDir::Dirs | QDir::Hidden))
        folders.append(parts.filePath(name));
    return folders;
}

QSet<QUuid> DownloadRepository::partFolderIds() const
{
    QSet<QUuid> ids;
    const QDir parts(partsFolder());
    for (const QString &name : parts.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QUuid id(name);
        // Only the canonical spelling is an item's folder.
        if (!id.isNull() && SavedForm::uuidText(id) == name)
            ids.insert(id);
    }
    return ids;
}

QString DownloadRepository::partsFolder() const
{
    return appending(m_root, u"Parts/"_s).toLocalFile();
}

qint64 DownloadRepository::size(const QUrl &file)
{
    const QFileInfo info(file.toLocalFile());
    return info.exists() ? info.size() : 0;
}
