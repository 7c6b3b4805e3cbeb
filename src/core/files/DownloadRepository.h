#pragma once

#include "records/DownloadItem.h"
#include "records/DownloadSettings.h"

#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

/// The store under the data folder: the snapshot "state.json" and one part folder per
/// download under "Parts/". It keeps no state besides its root: every call goes to disk.
class DownloadRepository
{
public:
    /// The saved document.
    struct Snapshot
    {
        /// The document's format version; 1 is the only one there is.
        qint64 version = 1;
        DownloadSettings settings;
        /// Every download, newest first.
        QList<DownloadItem> items;

        friend bool operator==(const Snapshot &, const Snapshot &) = default;
    };

    /// What tells one version of "state.json" from another: the file itself, its size and its last change.
    struct FileStamp
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 changedNanoseconds = 0;

        friend bool operator==(const FileStamp &, const FileStamp &) = default;
    };

    /// Creates the data folder (a file URL) with its parents; throws FileError when it cannot.
    explicit DownloadRepository(const QUrl &root);

    [[nodiscard]] const QUrl &root() const noexcept { return m_root; }
    [[nodiscard]] QUrl stateURL() const;

    /// None before the first save. Throws FileError when the file cannot be read, DecodingError
    /// when it does not decode and CorruptDataError for a version other than 1. Never
    /// changes the file.
    [[nodiscard]] std::optional<Snapshot> load() const;
    /// The snapshot's text as loaded, followed by room for the JSON reader's padding; `owner` keeps its
    /// memory (the file mapped, or a buffer it was read into).
    struct LoadedText
    {
        std::shared_ptr<const void> owner;
        QByteArrayView text;
    };

    /// The snapshot's text as it is on disk, for decode; none before the first save. Throws FileError.
    [[nodiscard]] std::optional<LoadedText> loadText() const;
    /// Throws DecodingError when `text` does not decode and CorruptDataError for a version other than 1.
    /// `itemTexts`, if given, receives each item's text as `text` spells it, in order, or stays empty
    /// when they could not be told apart.
    [[nodiscard]] static Snapshot decode(const LoadedText &text, QList<QByteArrayView> *itemTexts = nullptr);

    /// Replaces "state.json" atomically: on any failure the previous file stays whole.
    /// Throws EncodingError or FileError.
    void save(const DownloadSettings &settings, const QList<DownloadItem> &items) const;
    /// Replaces "state.json" atomically with the snapshot of `settings` around the items' JSON texts, for
    /// a caller that keeps them: each text is one item's, or several items' already joined by commas. The
    /// texts are written from where they lie, never joined in memory. Throws EncodingError or FileError.
    /// When `superseded` answers true once the text is out, before it is flushed, the file is left as it was
    /// and the answer is false.
    bool write(const DownloadSettings &settings, const QList<QByteArrayView> &itemTexts,
               const std::function<bool()> &superseded = {}) const;
    /// The stamp of "state.json" as it is now; none when there is none.
    [[nodiscard]] std::optional<FileStamp> stateStamp() const;
    /// Deletes what saves that a crash cut short left next to "state.json".
    void removeUnfinishedSaves() const;

    /// The item's part folder, "Parts/<UUID>/" (nothing is created).
    [[nodiscard]] QUrl folder(const QUuid &id) const;
    /// The part file of segment `index`, "<index>.part" in the item's part folder (nothing is created).
    [[nodiscard]] QUrl part(const QUuid &id, qint64 index) const;
    /// Where a join of the item's file keeps its record: inside the part folder, so that it goes with it.
    [[nodiscard]] QUrl joinRecord(const QUuid &id) const;
    /// Makes sure the item's part folder exists; throws FileError.
    void prepare(const QUuid &id) const;
    /// Deletes the item's part folder with everything in it, if there is one; throws FileError.
    void removeParts(const QUuid &id) const;
    /// Moves the item's part folder out of the way under a hidden name, at once however
    /// large it is, and returns where it went for deleting later; none when there is no
    /// folder. Throws FileError.
    [[nodiscard]] std::optional<QString> setAsideParts(const QUuid &id) const;
    /// Folders set aside and not yet deleted, as a crash may leave them.
    [[nodiscard]] QStringList setAsideFolders() const;
    /// The items that have a part folder, read from "Parts/" in one listing.
    [[nodiscard]] QSet<QUuid> partFolderIds() const;

    /// The file's size in bytes; 0 when it is missing or unreadable.
    [[nodiscard]] static qint64 size(const QUrl &file);

private:
    /// "Parts/" under the root, as a path ending in a slash.
    [[nodiscard]] QString partsFolder() const;

    QUrl m_root;
};
