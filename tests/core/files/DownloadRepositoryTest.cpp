#include "errors/CorruptDataError.h"
#include "errors/DecodingError.h"
#include "files/DownloadRepository.h"
#include "errors/EncodingError.h"
#include "errors/FileError.h"
#include "SampleItems.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <exception>
#include <limits>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(contents), contents.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t permissions(const QString &path)
{
    struct stat status = {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

/// Lowers the process's file-size limit for its lifetime so that a write past `bytes` fails with
/// EFBIG. Tests run as root, which bypasses permission bits but not this limit.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_saved{};
    void (*m_previousHandler)(int) = nullptr;
};

class DownloadRepositoryTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_temporary.isValid()); }

    [[nodiscard]] QString dataPath() const { return m_temporary.filePath(u"data/nested"_s); }
    [[nodiscard]] QString statePath() const { return dataPath() + u"/state.json"_s; }
    [[nodiscard]] DownloadRepository repository() const { return DownloadRepository(QUrl::fromLocalFile(dataPath())); }

    const QList<DownloadItem> m_items = {SampleItems::videoItem(), SampleItems::fullHttpItem(),
                                         SampleItems::bareHttpItem()};

private:
    QTemporaryDir m_temporary;
};

TEST_F(DownloadRepositoryTest, CreatesTheDataFolderWithItsParents)
{
    const DownloadRepository store = repository();
    EXPECT_TRUE(QFileInfo(dataPath()).isDir());
    EXPECT_EQ(store.root(), QUrl::fromLocalFile(dataPath()));
    EXPECT_EQ(store.stateURL(), QUrl::fromLocalFile(statePath()));
    EXPECT_NO_THROW(repository()); // an existing folder is fine
}

TEST_F(DownloadRepositoryTest, KeepsTheLibraryPrivateToItsOwner)
{
    const DownloadRepository store = repository();
    EXPECT_EQ(permissions(dataPath()), 0700);
    // An older snapshot readable by everyone is replaced by a private one.
    writeFile(statePath(), "{}");
    ASSERT_EQ(::chmod(QFile::encodeName(statePath()).constData(), 0644), 0);
    store.save(SampleItems::settings(), m_items);
    EXPECT_EQ(permissions(statePath()), 0600);
}

TEST_F(DownloadRepositoryTest, FailsWhenTheDataFolderCannotBeCreated)
{
    writeFile(QFileInfo(dataPath()).path(), "a file where a folder should be");
    EXPECT_THROW(repository(), FileError);
    EXPECT_THROW(DownloadRepository(QUrl(u"https://example.com/data"_s)), FileError);
}

TEST_F(DownloadRepositoryTest, LoadsNothingBeforeTheFirstSave)
{
    EXPECT_EQ(repository().load(), std::nullopt);
    EXPECT_FALSE(QFile::exists(statePath()));
}

TEST_F(DownloadRepositoryTest, LoadsWhatWasSaved)
{
    const DownloadRepository store = repository();
    store.save(SampleItems::settings(), m_items);
    const DownloadRepository::Snapshot expected{1, SampleItems::settings(), m_items};
    EXPECT_EQ(store.load(), expected);

    store.save(SampleItems::settings(), {});
    EXPECT_EQ(store.load(), (DownloadRepository::Snapshot{1, SampleItems::settings(), {}}));
}

/// A library large enough to be laid out for huge pages: every item differs from the others.
QList<DownloadItem> largeLibrary()
{
    const QList<DownloadItem> samples = {SampleItems::videoItem(), SampleItems::fullHttpItem(),
                                         SampleItems::bareHttpItem()};
    QList<DownloadItem> items;
    for (int number = 0; number < 6000; ++number) {
        DownloadItem item = samples.at(number % samples.size());
        item.id = QUuid::createUuid();
        item.filename = u"file-%1.bin"_s.arg(number);
        item.downloadedBytes = number;
        items.append(item);
    }
    return items;
}

TEST_F(DownloadRepositoryTest, ALargeLibraryLoadsAsSavedAndItsItemsStayIndependent)
{
    const DownloadRepository store = repository();
    const QList<DownloadItem> saved = largeLibrary();
    store.save(SampleItems::settings(), saved);
    std::optional<DownloadRepository::Snapshot> loaded = store.load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, (DownloadRepository::Snapshot{1, SampleItems::settings(), saved}));

    // New downloads go to the top and an edit changes only its own item.
    QList<DownloadItem> &items = loaded->items;
    QList<DownloadItem> expected = saved;
    for (int added = 0; added < 100; ++added) {
        items.prepend(SampleItems::bareHttpItem());
        expected.prepend(SampleItems::bareHttpItem());
    }
    items[100].filename = u"renamed.bin"_s;
    items[100].segments.clear();
    items.last().message = u"edited"_s;
    expected[100].filename = u"renamed.bin"_s;
    expected[100].segments.clear();
    expected.last().message = u"edited"_s;
    EXPECT_EQ(items, expected);
    EXPECT_EQ(store.load()->items, saved);
}

TEST_F(DownloadRepositoryTest, ALargeLibraryWithAFaultFarDownNamesIt)
{
    const DownloadRepository store = repository();
    store.save(SampleItems::settings(), largeLibrary());
    QByteArray json = readFile(statePath());
    // The last item's status, made unknown.
    const qsizetype status = json.lastIndexOf("\"status\":\"");
    ASSERT_GT(status, 0);
    json.insert(status + qsizetype(sizeof("\"status\":\"")) - 1, "no-such-");
    writeFile(statePath(), json);
    try {
        (void)store.load();
        ADD_FAILURE() << "loaded";
    } catch (const DecodingError &error) {
        EXPECT_EQ(error.path().toStdString(), "items[5999].status");
    }
}

TEST_F(DownloadRepositoryTest, WritesCompactlyAndLeavesNoTemporaryFile)
{
    const DownloadRepository store = repository();
    store.save(SampleItems::settings(), m_items);
    store.save(SampleItems::settings(), m_items);
    const QByteArray json = readFile(statePath());
    EXPECT_FALSE(json.contains('\n'));
    EXPECT_FALSE(json.contains(": "));
    EXPECT_TRUE(json.contains("\"version\":1"));
    EXPECT_EQ(entries(dataPath()), QStringList{u"state.json"_s});
}

/// The library that ReadsTheDocumentedForm's text holds.
DownloadRepository::Snapshot documentedSnapshot()
{
    DownloadItem item;
    item.id = QUuid::fromString(u"6ba7b810-9dad-11d1-80b4-00c04fd430c8"_s);
    item.source = QUrl(u"https://example.com/f%20g.zip"_s);
    item.filename = u"f g.zip"_s;
    item.directory = QUrl::fromLocalFile(u"/home/u/Downloads/"_s);
    item.status = DownloadStatus::paused;
    item.createdAt = QDateTime::fromString(u"2001-01-01T00:00:00.250Z"_s, Qt::ISODateWithMs);
    item.totalBytes = 4'194'304;
    item.downloadedBytes = 10;
    item.supportsRanges = true;
    item.segments = {{0, 0, 2'097'151}, {1, 2'097'152, std::nullopt}};
    const DownloadSettings settings{QUrl::fromLocalFile(u"/home/u/Downloads/"_s), 2, 4};
    return {1, settings, {item}};
}

TEST_F(DownloadRepositoryTest, ReadsTheDocumentedForm)
{
    const QByteArray json = R"({
        "comment": "members with other names are ignored",
        "version": 1,
        "settings": {"directory": "file:///home/u/Downloads/", "simultaneousDownloads": 2,
                     "connectionsPerDownload": 4},
        "items": [
            {"id": "6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "source": "https://example.com/f%20g.zip",
             "filename": "f g.zip", "customFilename": false, "directory": "file:///home/u/Downloads/",
             "status": "paused", "createdAt": 0.25, "totalBytes": 4194304, "downloadedBytes": 10,
             "supportsRanges": true, "etag": null,
             "segments": [{"index": 0, "start": 0, "end": 2097151}, {"index": 1, "start": 2097152, "end": null}]}
        ]
    })";
    const DownloadRepository store = repository();
    writeFile(statePath(), json);
    EXPECT_EQ(store.load(), documentedSnapshot());
}

TEST_F(DownloadRepositoryTest, WritesTheTextThatEarlierReleasesWroteAndRead)
{
    // Pinned bytes: a release reading this exact text reads what this one saves, and back.
    const QByteArray pinned =
        R"({"version":1,"settings":{"directory":"file:///home/u/Downloads/","simultaneousDownloads":2,)"
        R"("connectionsPerDownload":4},"items":[{"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8",)"
        R"("source":"https://example.com/f%20g.zip","filename":"f g.zip","customFilename":false,)"
        R"("directory":"file:///home/u/Downloads/","status":"paused","createdAt":0.25,)"
        R"("totalBytes":4194304,"downloadedBytes":10,"supportsRanges":true,"segments":[)"
        R"({"index":0,"start":0,"end":2097151},{"index":1,"start":2097152}]}]})";
    const DownloadRepository store = repository();
    store.save(documentedSnapshot().settings, documentedSnapshot().items);
    EXPECT_EQ(readFile(statePath()).toStdString(), pinned.toStdString());
    writeFile(statePath(), pinned);
    EXPECT_EQ(store.load(), documentedSnapshot());
}

struct FailedLoadCase
{
    const char *description;
    QByteArray contents;
    /// The member a decoding error names; none when the document decodes but has the wrong version.
    std::optional<QString> decodingPath;
};

TEST_F(DownloadRepositoryTest, FailedLoadsLeaveTheFileUntouched)
{
    const QByteArray settings =
        R"("settings":{"directory":"file:///tmp/","simultaneousDownloads":2,"connectionsPerDownload":4})";
    const QByteArray item = R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","source":"https://example.com/a",)"
                            R"("filename":"a","customFilename":false,"directory":"file:///tmp/","status":"queued",)"
                            R"("createdAt":1,"downloadedBytes":0,"supportsRanges":false})";
    const QList<FailedLoadCase> cases = {
        {"zero bytes", "", QString()},
        {"not JSON", "{\"version\":1,", QString()},
        {"a JSON array", "[]", QString()},
        {"version 2", "{\"version\":2," + settings + ",\"items\":[]}", std::nullopt},
        {"version 0", "{\"version\":0," + settings + ",\"items\":[]}", std::nullopt},
        {"no version", "{" + settings + ",\"items\":[]}", u"version"_s},
        {"version as text", "{\"version\":\"1\"," + settings + ",\"items\":[]}", u"version"_s},
        {"no settings", "{\"version\":1,\"items\":[]}", u"settings"_s},
        {"no items", "{\"version\":1," + settings + "}", u"items"_s},
        {"item without segments", "{\"version\":1," + settings + ",\"items\":[" + item + "]}", u"items[0].segments"_s},
    };
    const DownloadRepository store = repository();
    for (const FailedLoadCase &test : cases) {
        SCOPED_TRACE(test.description);
        writeFile(statePath(), test.contents);
        const QDateTime modified = QFileInfo(statePath()).lastModified();
        if (test.decodingPath) {
            try {
                (void)store.load();
                ADD_FAILURE() << "loaded";
            } catch (const DecodingError &error) {
                EXPECT_EQ(error.path().toStdString(), test.decodingPath->toStdString());
            }
        } else {
            EXPECT_THROW((void)store.load(), CorruptDataError);
        }
        EXPECT_EQ(readFile(statePath()), test.contents);
        EXPECT_EQ(QFileInfo(statePath()).lastModified(), modified);
        EXPECT_EQ(entries(dataPath()), QStringList{u"state.json"_s});
    }
}

TEST_F(DownloadRepositoryTest, CorruptDataErrorSaysTheFormatIsWrong)
{
    EXPECT_EQ(CorruptDataError().description(), u"The data couldn't be read because it isn't in the correct format."_s);
}

TEST_F(DownloadRepositoryTest, AnUnreadableSnapshotIsAFileError)
{
    ASSERT_TRUE(QDir().mkpath(statePath())); // a folder in the file's place: read(2) fails with EISDIR
    EXPECT_THROW((void)repository().load(), FileError);
}

TEST_F(DownloadRepositoryTest, AValueThatCannotBeWrittenKeepsThePreviousFile)
{
    const DownloadRepository store = repository();
    store.save(SampleItems::settings(), m_items);
    const QByteArray previous = readFile(statePath());

    DownloadItem broken = SampleItems::videoItem();
    broken.videoProgress->speed = std::numeric_limits<double>::infinity();
    EXPECT_THROW(store.save(SampleItems::settings(), {broken}), EncodingError);
    EXPECT_EQ(readFile(statePath()), previous);
    EXPECT_EQ(entries(dataPath()), QStringList{u"state.json"_s});
}

TEST_F(DownloadRepositoryTest, AFailedWriteKeepsThePreviousFile)
{
    const DownloadRepository store = repository();
    store.save(SampleItems::settings(), {SampleItems::bareHttpItem()});
    const QByteArray previous = readFile(statePath());
    const QList<DownloadItem> many(200, SampleItems::fullHttpItem());

    std::exception_ptr failure;
    {
        const FileSizeLimit limit(4096);
        try {
            store.save(SampleItems::settings(), many);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    ASSERT_TRUE(failure) << "the save succeeded past the file-size limit";
    EXPECT_THROW(std::rethrow_exception(failure), FileError);
    EXPECT_EQ(readFile(statePath()), previous);
    EXPECT_EQ(entries(dataPath()), QStringList{u"state.json"_s});
}

TEST_F(DownloadRepositoryTest, SavingIntoAVanishedFolderFails)
{
    const DownloadRepository store = repository();
    // Root ignores permission bits, so the folder is replaced by a regular file instead.
    ASSERT_TRUE(QDir(dataPath()).removeRecursively());
    writeFile(dataPath(), "not a folder");
    EXPECT_THROW(store.save(SampleItems::settings(), m_items), FileError);
    EXPECT_EQ(readFile(dataPath()), "not a folder");
}

TEST_F(DownloadRepositoryTest, PartFolderLayout)
{
    const DownloadRepository store = repository();
    const QUuid id = QUuid::fromString(u"f81d4fae-7dec-11d0-a765-00a0c91e6bf6"_s);
    const QString folder = dataPath() + u"/Parts/F81D4FAE-7DEC-11D0-A765-00A0C91E6BF6/"_s;
    EXPECT_EQ(store.folder(id), QUrl::fromLocalFile(folder));
    EXPECT_EQ(store.part(id, 3), QUrl::fromLocalFile(folder + u"3.part"_s));
    EXPECT_EQ(store.part(id, 0).fileName(), u"0.part"_s);
    EXPECT_FALSE(QFileInfo::exists(folder)); // naming creates nothing
}

TEST_F(DownloadRepositoryTest, PrepareAndRemovePartsAreIdempotent)
{
    const DownloadRepository store = repository();
    const QUuid id = QUuid::createUuid();
    const QString folder = store.folder(id).toLocalFile();

    EXPECT_NO_THROW(store.removeParts(id)); // never prepared
    store.prepare(id);
    store.prepare(id);
    EXPECT_TRUE(QFileInfo(folder).isDir());

    writeFile(store.part(id, 0).toLocalFile(), "bytes");
    ASSERT_TRUE(QDir(folder).mkpath(u"tool/work"_s));
    writeFile(folder + u"tool/work/fragment"_s, "more");
    store.removeParts(id);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_NO_THROW(store.removeParts(id));
    EXPECT_TRUE(QFileInfo(dataPath() + u"/Parts"_s).isDir()); // only the item's own folder goes
}

TEST_F(DownloadRepositoryTest, SetAsidePartsLeaveTheItemsFolderFreeAtOnce)
{
    const DownloadRepository store = repository();
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(store.setAsideParts(id), std::nullopt);

    store.prepare(id);
    writeFile(store.part(id, 0).toLocalFile(), "bytes");
    const auto aside = store.setAsideParts(id);
    ASSERT_TRUE(aside.has_value());
    EXPECT_FALSE(QFileInfo::exists(store.folder(id).toLocalFile()));
    EXPECT_EQ(readFile(*aside + u"/0.part"_s), "bytes");
    EXPECT_EQ(store.setAsideFolders(), QStringList{*aside});

    store.prepare(id); // a fresh start gets an empty folder at once
    EXPECT_TRUE(entries(store.folder(id).toLocalFile()).isEmpty());
}

TEST_F(DownloadRepositoryTest, RemovesWhatUnfinishedSavesLeftAndNothingElse)
{
    const DownloadRepository store = repository();
    store.save(SampleItems::settings(), {SampleItems::bareHttpItem()});
    const QByteArray saved = readFile(dataPath() + u"/state.json"_s);
    for (const QString &name : {u"state.json.Ab12Cd"_s, u"state.json.x9Y8z7"_s, u"state.json.notes"_s,
                                u"state.json.txt.bak"_s, u"state.json.ab-12c"_s, u"other.json.Ab12Cd"_s})
        writeFile(dataPath() + u'/' + name, "left");
    ASSERT_TRUE(QDir().mkpath(dataPath() + u"/state.json.Zz99Aa"_s));

    store.removeUnfinishedSaves();

    QStringList left = entries(dataPath());
    left.sort();
    EXPECT_EQ(left,
              (QStringList{u"other.json.Ab12Cd"_s, u"state.json"_s, u"state.json.Zz99Aa"_s, u"state.json.ab-12c"_s,
                           u"state.json.notes"_s, u"state.json.txt.bak"_s}));
    EXPECT_EQ(readFile(dataPath() + u"/state.json"_s), saved);
}

TEST_F(DownloadRepositoryTest, PrepareFailsWhenThePartsFolderCannotExist)
{
    const DownloadRepository store = repository();
    writeFile(dataPath() + u"/Parts"_s, "a file where the folder should be");
    EXPECT_THROW(store.prepare(QUuid::createUuid()), FileError);
}

TEST_F(DownloadRepositoryTest, SizeOfFiles)
{
    const DownloadRepository store = repository();
    writeFile(dataPath() + u"/five"_s, "12345");
    EXPECT_EQ(DownloadRepository::size(QUrl::fromLocalFile(dataPath() + u"/five"_s)), 5);
    EXPECT_EQ(DownloadRepository::size(QUrl::fromLocalFile(dataPath() + u"/missing"_s)), 0);
    EXPECT_EQ(DownloadRepository::size(QUrl(u"https://example.com/file"_s)), 0);
}

} // namespace
