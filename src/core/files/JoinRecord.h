#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

/// What a join under way has done to the disk, kept beside the download's parts, so that a start
/// after a crash can undo a join that was cut short or find the file that one finished.
struct JoinRecord
{
    /// The hidden file in the target folder that the parts are joined into.
    QString temporary;
    /// The first part, which the hidden file may have taken over by a rename; empty for a join of no parts.
    QString firstPart;
    /// The first part's length: the hidden file's bytes up to here are that part's.
    qint64 firstPartSize = 0;
    /// The name the joined file is being moved to, once it is whole and flushed.
    std::optional<QString> target;
    /// The joined file's length, once it is whole.
    qint64 size = 0;

    /// Replaces the record at `path` and flushes it, so that it reaches the disk before anything
    /// it announces. Throws FileError.
    void write(const QString &path) const;
    /// The record at `path`; none when there is none or it cannot be read.
    [[nodiscard]] static std::optional<JoinRecord> read(const QString &path);

    friend bool operator==(const JoinRecord &, const JoinRecord &) = default;
};
