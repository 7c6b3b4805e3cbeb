#include "files/ExclusiveMove.h"

#include "errors/FileError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Both ways must hold the same promise: a free name is taken, a taken one, file or folder,
// is left as it was. The rename is what runs here; the link way serves file systems whose
// rename cannot refuse to replace, which this machine has none of, so it is called directly.
TEST(ExclusiveMoveTest, MovesOnlyToAFreeName)
{
    using Move = std::function<bool(const QString &, const QString &)>;
    const QList<std::pair<const char *, Move>> ways = {{"rename", ExclusiveMove::move},
                                                       {"link", ExclusiveMove::moveByLink}};
    for (const auto &[way, move] : ways) {
        SCOPED_TRACE(way);
        QTemporaryDir folder;
        const QString source = folder.filePath(u".source"_s);
        write(source, "new");
        write(folder.filePath(u"taken.txt"_s), "old");
        QDir(folder.path()).mkdir(u"folder.txt"_s);

        EXPECT_FALSE(move(source, folder.filePath(u"taken.txt"_s)));
        EXPECT_EQ(contents(folder.filePath(u"taken.txt"_s)), "old");
        EXPECT_FALSE(move(source, folder.filePath(u"folder.txt"_s)));
        EXPECT_TRUE(QFileInfo(folder.filePath(u"folder.txt"_s)).isDir());
        EXPECT_EQ(contents(source), "new");

        EXPECT_TRUE(move(source, folder.filePath(u"free.txt"_s)));
        EXPECT_EQ(contents(folder.filePath(u"free.txt"_s)), "new");
        EXPECT_FALSE(QFile::exists(source));
        EXPECT_THROW(std::ignore = move(source, folder.filePath(u"again.txt"_s)), FileError);
    }
}

} // namespace
