#include "files/DownloadRepository.h"

#include "errors/CorruptDataError.h"
#include "errors/CrashPoint.h"
#include "errors/FileError.h"
#include "files/AtomicFile.h"
#include "records/JsonReader.h"
#include "records/RecordJson.h"
#include "records/JsonWriter.h"
#include "records/SavedForm.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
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

/// The top of a snapshot, read in one pass: each item's text as `json` spells it goes to `itemTexts`.
DownloadRepository::Snapshot readSnapshot(JsonReader &json, QList<QByteArrayView> &itemTexts)
{
    DownloadRepository::Snapshot snapshot;
    itemTexts.clear();
    const auto readItem = [&itemTexts](JsonReader &item) {
        std::pair<DownloadItem, QByteArrayView> read = item.spelled(&RecordJson::fromJson<DownloadItem>);
        if (!read.second.isEmpty())
            itemTexts.append(read.second);
        return std::move(read.first);
    };
    json.object({
        {"version", [&snapshot](JsonReader &version) { snapshot.version = version.integer(); }},
        {"settings",
         [&snapshot](JsonReader &settings) { snapshot.settings = RecordJson::fromJson<DownloadSettings>(settings); }},
        {"items", [&](JsonReader &items) { snapshot.items = items.elements(readItem); }},
    });
    return snapshot;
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
    Snapshot snapshot = JsonReader::parse(
        text.text, [&texts](JsonReader &json) { return readSnapshot(json, texts); }, true);
    if (snapshot.version != currentVersion)
        throw CorruptDataError();
    if (itemTexts)
        *itemTexts = texts.size() == snapshot.items.size() ? std::move(texts) : QList<QByteArrayView>();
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
    return AtomicFile::write(stateURL().toLocalFile(), pieces, [&superseded] {
        // The whole text is out, nothing flushed or renamed yet.
        ORVELLA_CRASH_POINT("snapshot.during-write");
        return superseded && superseded();
    });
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

void DownloadRepository::removeUnfinishedSaves() const
{
    AtomicFile::removeLeftovers(stateURL().toLocalFile());
}

QUrl DownloadRepository::folder(const QUuid &id) const
{
    return QUrl::fromLocalFile(partsFolder() + SavedForm::uuidText(id) + u'/');
}

QUrl DownloadRepository::part(const QUuid &id, qint64 index) const
{
    return appending(folder(id), QString::number(index) + u".part"_s);
}

QUrl DownloadRepository::joinRecord(const QUuid &id) const
{
    // Hidden: no part file's name, and none the video tool gives its files, begins with a dot.
    return appending(folder(id), u".join"_s);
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
