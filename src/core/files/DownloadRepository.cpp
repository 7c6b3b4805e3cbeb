#include "files/DownloadRepository.h"

#include "errors/CorruptDataError.h"
#include "errors/FileError.h"
#include "records/JsonReader.h"
#include "records/RecordJson.h"
#include "records/SavedForm.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 currentVersion = 1;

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

/// Closes a file descriptor when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { ::close(m_descriptor); }

    [[nodiscard]] int get() const noexcept { return m_descriptor; }

private:
    int m_descriptor;
};

/// Plain read(2) calls, so that a failure (a folder in the file's place, say) reports its own errno.
QByteArray readWholeFile(const QString &path)
{
    const int opened = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (opened < 0)
        throw FileError::fromErrno(path);
    const Descriptor descriptor(opened);
    QByteArray contents;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(descriptor.get(), buffer, sizeof buffer);
        if (count == 0)
            return contents;
        if (count < 0 && errno != EINTR)
            throw FileError::fromErrno(path);
        if (count > 0)
            contents.append(buffer, count);
    }
}

/// QSaveFile reports no errno of its own: clear it before each call and read it right after.
FileError lastFileError(const QString &path)
{
    return FileError(errno != 0 ? errno : EIO, path);
}

/// A temporary file next to `path`, flushed to disk, then renamed over it.
void writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        throw lastFileError(path);
    errno = 0;
    if (file.write(bytes) != bytes.size())
        throw lastFileError(path); // the destructor deletes the temporary file
    errno = 0;
    if (!file.commit())
        throw lastFileError(path);
}

QByteArray encodeSnapshot(const DownloadSettings &settings, const QList<DownloadItem> &items)
{
    const QJsonObject document{
        {u"version"_s, QJsonValue(currentVersion)},
        {u"settings"_s, RecordJson::toJson(settings)},
        {u"items"_s, RecordJson::toJson(items)},
    };
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

DownloadRepository::Snapshot decodeSnapshot(const QByteArray &bytes)
{
    const JsonReader json = JsonReader::parse(bytes);
    return {
        json.member(u"version").integer(),
        RecordJson::fromJson<DownloadSettings>(json.member(u"settings")),
        json.member(u"items").elements(&RecordJson::fromJson<DownloadItem>),
    };
}

} // namespace

DownloadRepository::DownloadRepository(const QUrl &root)
    : m_root(root)
{
    if (!root.isLocalFile())
        throw FileError(EINVAL, root.toString());
    createFolders(root.toLocalFile());
}

QUrl DownloadRepository::stateURL() const
{
    return appending(m_root, u"state.json"_s);
}

std::optional<DownloadRepository::Snapshot> DownloadRepository::load() const
{
    const QString path = stateURL().toLocalFile();
    if (!QFileInfo::exists(path))
        return std::nullopt;
    Snapshot snapshot = decodeSnapshot(readWholeFile(path));
    if (snapshot.version != currentVersion)
        throw CorruptDataError();
    return snapshot;
}

void DownloadRepository::save(const DownloadSettings &settings, const QList<DownloadItem> &items) const
{
    // Encode first: a value that cannot be written must not touch the file at all.
    const QByteArray json = encodeSnapshot(settings, items);
    writeAtomically(stateURL().toLocalFile(), json);
}

QUrl DownloadRepository::folder(const QUuid &id) const
{
    return appending(m_root, u"Parts/"_s + SavedForm::uuidText(id) + u'/');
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
    const QString path = folder(id).toLocalFile();
    std::error_code error;
    std::filesystem::remove_all(fileSystemPath(path), error);
    if (error)
        throw FileError(error.value(), path);
}

qint64 DownloadRepository::size(const QUrl &file)
{
    const QFileInfo info(file.toLocalFile());
    return info.exists() ? info.size() : 0;
}
