/*
 * Stores a join record as one compact JSON object, written through AtomicFile, and reads it back.
 * A read returns no record when the hidden file's name is missing or either length is negative.
 */
#include "files/JoinRecord.h"

#include "files/AtomicFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

void JoinRecord::write(const QString &path) const
{
    QJsonObject record{
        {u"temporary"_s, temporary},
        {u"firstPart"_s, firstPart},
        {u"firstPartSize"_s, firstPartSize},
        {u"size"_s, size},
    };
    // Left out until a final name is announced, so read gives no target and recover treats the
    // file as not yet named.
    if (target)
        record.insert(u"target"_s, *target);
    const QByteArray text = QJsonDocument(record).toJson(QJsonDocument::Compact);
    AtomicFile::write(path, {QByteArrayView(text)});
}

std::optional<JoinRecord> JoinRecord::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Text that does not parse gives an empty object, so temporary reads as empty and the check
    // below rejects the record.
    const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
    const auto text = [&record](const QString &name) { return record.value(name).toString(); };
    // A missing or non-numeric length reads as -1, which the check below turns into no record.
    const auto number = [&record](const QString &name) { return record.value(name).toInteger(-1); };
    JoinRecord read{text(u"temporary"_s), text(u"firstPart"_s), number(u"firstPartSize"_s), std::nullopt,
                    number(u"size"_s)};
    if (record.contains(u"target"_s))
        read.target = text(u"target"_s);
    // A record that does not name its hidden file is no record.
    if (read.temporary.isEmpty() || read.firstPartSize < 0 || read.size < 0)
        return std::nullopt;
    return read;
}
