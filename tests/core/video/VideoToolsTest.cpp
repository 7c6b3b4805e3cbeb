#include "video/VideoTools.h"

#include "Thrown.h"
#include "errors/VideoError.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace {

const QStringList allTools = {QStringLiteral("yt-dlp"), QStringLiteral("ffmpeg"), QStringLiteral("ffprobe"),
                              QStringLiteral("node")};

/// A scratch tree holding every folder the search may look in, all of them empty at first.
class SearchTree
{
public:
    SearchTree() { EXPECT_TRUE(m_root.isValid()); }

    /// The search as a run from `bundleName` sees it, with every other place inside the tree.
    [[nodiscard]] VideoTools::SearchContext context(const QString &bundleName = QStringLiteral("build")) const
    {
        VideoTools::SearchContext context;
        context.bundleUrl = QUrl::fromLocalFile(folder(bundleName));
        context.testHelpers = folder(QStringLiteral("test-helpers"));
        context.checkoutRoot = folder(QStringLiteral("checkout"));
        context.systemFolders = {folder(QStringLiteral("system-1")), folder(QStringLiteral("system-2"))};
        context.path = folder(QStringLiteral("path-1")) + u':' + folder(QStringLiteral("path-2"));
        return context;
    }

    [[nodiscard]] QString folder(const QString &relative) const
    {
        const QString path = m_root.filePath(relative);
        QDir().mkpath(path);
        return path;
    }

    /// Puts a program named `name` into `relativeFolder`, executable or not; yields its path.
    QString addTool(const QString &relativeFolder, const QString &name, bool executable = true) const
    {
        const QString path = QDir(folder(relativeFolder)).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable) {
            permissions |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        }
        QFile::setPermissions(path, permissions);
        return path;
    }

    void addAllTools(const QString &relativeFolder) const
    {
        for (const QString &name : allTools) {
            addTool(relativeFolder, name);
        }
    }

private:
    QTemporaryDir m_root;
};

QUrl found(const VideoTools::SearchContext &context, const QString &name)
{
    return VideoTools::locations(context).value(name);
}

TEST(VideoToolsTest, APackagedApplicationLooksOnlyInItsHelpersFolder)
{
    const SearchTree tree;
    for (const char *place : {"test-helpers", "checkout/.build/video-tools", "system-1", "path-1"}) {
        tree.addAllTools(place);
    }
    const QString helpers = QStringLiteral("Orvella.app/Contents/Helpers");
    const VideoTools::SearchContext packaged = tree.context(QStringLiteral("Orvella.app"));

    EXPECT_EQ(VideoTools::missing(packaged), allTools);
    EXPECT_EQ(thrown<VideoError>([&] { (void)VideoTools::discover(packaged); }), VideoError::missingTools(allTools));

    for (const char *name : {"yt-dlp", "ffmpeg", "node"}) {
        tree.addTool(helpers, name);
    }
    EXPECT_EQ(VideoTools::missing(packaged), QStringList{QStringLiteral("ffprobe")});
    EXPECT_EQ(thrown<VideoError>([&] { (void)VideoTools::discover(packaged); }),
              VideoError::missingTools({QStringLiteral("ffprobe")}));

    tree.addTool(helpers, QStringLiteral("ffprobe"));
    const QDir helpersFolder(tree.folder(helpers));
    const VideoTools expected{
        QUrl::fromLocalFile(helpersFolder.filePath(QStringLiteral("yt-dlp"))),
        QUrl::fromLocalFile(helpersFolder.filePath(QStringLiteral("ffmpeg"))),
        QUrl::fromLocalFile(helpersFolder.filePath(QStringLiteral("ffprobe"))),
        QUrl::fromLocalFile(helpersFolder.filePath(QStringLiteral("node"))),
    };
    EXPECT_EQ(VideoTools::discover(packaged), expected);
    EXPECT_TRUE(VideoTools::missing(packaged).isEmpty());
}

TEST(VideoToolsTest, ADevelopmentRunSearchesItsPlacesInOrder)
{
    const SearchTree tree;
    const VideoTools::SearchContext context = tree.context();
    // From the first place to the last: each copy wins until it is removed.
    const QStringList places = {"build/Contents/Helpers",
                                "test-helpers",
                                "checkout/.build/video-tools",
                                "system-1",
                                "system-2",
                                "path-1",
                                "path-2"};
    QStringList copies;
    for (const QString &place : places) {
        copies.append(tree.addTool(place, QStringLiteral("ffmpeg")));
    }
    for (const QString &copy : copies) {
        SCOPED_TRACE(copy.toStdString());
        EXPECT_EQ(found(context, QStringLiteral("ffmpeg")), QUrl::fromLocalFile(copy));
        QFile::remove(copy);
    }
    EXPECT_EQ(VideoTools::missing(context), allTools);
}

TEST(VideoToolsTest, SkipsWhatIsNoExecutableFile)
{
    const SearchTree tree;
    tree.addTool(QStringLiteral("test-helpers"), QStringLiteral("yt-dlp"), false);
    QDir().mkpath(tree.folder(QStringLiteral("test-helpers")) + QStringLiteral("/node"));
    const QString ytDlp = tree.addTool(QStringLiteral("checkout/.build/video-tools"), QStringLiteral("yt-dlp"));
    const QString node = tree.addTool(QStringLiteral("path-2"), QStringLiteral("node"));

    EXPECT_EQ(found(tree.context(), QStringLiteral("yt-dlp")), QUrl::fromLocalFile(ytDlp));
    EXPECT_EQ(found(tree.context(), QStringLiteral("node")), QUrl::fromLocalFile(node));
}

TEST(VideoToolsTest, ReadsOnlyTheNamedFoldersOfPath)
{
    const SearchTree tree;
    const QString ytDlp = tree.addTool(QStringLiteral("path-1"), QStringLiteral("yt-dlp"));
    const QString ffmpeg = tree.addTool(QStringLiteral("path-2"), QStringLiteral("ffmpeg"));
    // An empty piece would name the current folder, which holds the two other tools.
    tree.addTool(QStringLiteral("current"), QStringLiteral("ffprobe"));
    tree.addTool(QStringLiteral("current"), QStringLiteral("node"));
    VideoTools::SearchContext context = tree.context();
    context.path = u':' + tree.folder(QStringLiteral("path-1")) + QStringLiteral("::")
        + tree.folder(QStringLiteral("path-2")) + u':';

    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tree.folder(QStringLiteral("current"))));
    const QMap<QString, QUrl> locations = VideoTools::locations(context);
    QDir::setCurrent(previous);

    const QMap<QString, QUrl> expected = {{QStringLiteral("yt-dlp"), QUrl::fromLocalFile(ytDlp)},
                                          {QStringLiteral("ffmpeg"), QUrl::fromLocalFile(ffmpeg)}};
    EXPECT_EQ(locations, expected);
}

TEST(VideoToolsTest, OnlyALowerCaseAppExtensionMarksAPackagedApplication)
{
    const SearchTree tree;
    tree.addAllTools(QStringLiteral("test-helpers"));
    EXPECT_TRUE(VideoTools::missing(tree.context(QStringLiteral("Orvella.APP"))).isEmpty());
    EXPECT_EQ(VideoTools::missing(tree.context(QStringLiteral("Orvella.app"))), allTools);
}

TEST(VideoToolsTest, WithoutTheTestVariableItsFolderIsNoCandidate)
{
    const SearchTree tree;
    tree.addAllTools(QStringLiteral("test-helpers"));
    VideoTools::SearchContext context = tree.context();
    context.testHelpers.reset();
    EXPECT_EQ(VideoTools::missing(context), allTools);
}

TEST(VideoToolsTest, TheRunningProgramsContext)
{
    qputenv("ORVELLA_TEST_HELPERS", "/helpers/for/tests");
    const VideoTools::SearchContext withVariable = VideoTools::SearchContext::current();
    qunsetenv("ORVELLA_TEST_HELPERS");
    const VideoTools::SearchContext context = VideoTools::SearchContext::current();

    EXPECT_EQ(withVariable.testHelpers, QStringLiteral("/helpers/for/tests"));
    EXPECT_EQ(context.testHelpers, std::nullopt);
    const QDir programFolder(QCoreApplication::applicationDirPath());
    EXPECT_EQ(context.bundleUrl, QUrl::fromLocalFile(QFileInfo(programFolder.path()).absolutePath()));
    EXPECT_EQ(context.path, qEnvironmentVariable("PATH"));
    EXPECT_TRUE(QFileInfo::exists(QDir(context.checkoutRoot).filePath(QStringLiteral("scripts/setup"))))
        << context.checkoutRoot.toStdString();
    const QStringList systemFolders = {"/opt/homebrew/bin", "/usr/local/bin", "/usr/bin", "/bin"};
    EXPECT_EQ(context.systemFolders, systemFolders);
}

} // namespace
