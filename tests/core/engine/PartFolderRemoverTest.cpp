/*
 * Checks that PartFolderRemover deletes each folder passed to remove by the time the remover is
 * destroyed, including all files and subfolders inside. It also checks that unqueued siblings are
 * left alone and that a path that does not exist is accepted.
 */
#include "engine/PartFolderRemover.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Creates or truncates the file and fills it with `bytes` copies of 'x'; an ASSERT failing here
// returns only from this helper, and the test keeps running.
void writeFile(const QString &path, qsizetype bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
}

TEST(PartFolderRemoverTest, DeletesEveryQueuedFolderWithEverythingInItBeforeItGoes)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir base(root.path());
    // More entries than are deleted side by side, a folder among them, and a second queued folder.
    for (const QString &name : {QStringLiteral(".removed-a"), QStringLiteral(".removed-b")}) {
        ASSERT_TRUE(base.mkpath(name + QStringLiteral("/fragments")));
        for (int part = 0; part < 20; ++part)
            writeFile(base.filePath(name + QStringLiteral("/%1.part").arg(part)), 64 * 1024);
        writeFile(base.filePath(name + QStringLiteral("/fragments/1.part")), 1);
    }
    ASSERT_TRUE(base.mkdir(QStringLiteral("kept")));

    {
        // The enclosing block ends the remover's lifetime before the listing, so the check depends
        // on destruction finishing every queued removal.
        PartFolderRemover remover;
        remover.remove(base.filePath(QStringLiteral(".removed-a")));
        remover.remove(base.filePath(QStringLiteral(".removed-b")));
        remover.remove(base.filePath(QStringLiteral("missing")));
    }

    EXPECT_EQ(base.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("kept")});
}

} // namespace
