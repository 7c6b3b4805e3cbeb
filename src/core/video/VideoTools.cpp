/*
 * Finds the four helper programs by building an ordered list of folders from a SearchContext and
 * taking, for each tool name, the first folder that holds an executable regular file of that name.
 * Both discover and missing go through locations, so every call searches the disk again and
 * nothing is cached. discover throws with the missing names when any tool has no hit; otherwise it
 * fills the struct from the found map. The overloads without an argument take their context from
 * the running process: the application folder, the environment and the checkout root.
 */
#include "video/VideoTools.h"

#include "errors/VideoError.h"

#include "ApplicationFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

bool isPackaged(const QUrl &bundleUrl)
{
    // Only the suffix is compared, so "/x/Some.app" counts as packaged whether or not the folder
    // is really a bundle.
    return QFileInfo(bundleUrl.toLocalFile()).suffix() == u"app";
}

/// The folders searched for every tool, in order.
QStringList searchFolders(const VideoTools::SearchContext &context)
{
    // The bundle's Helpers folder comes first for every kind of run, so a helper there wins over
    // any other copy.
    QStringList folders = {QDir(context.bundleUrl.toLocalFile()).filePath(QStringLiteral("Contents/Helpers"))};
    // A packaged run returns here, so neither the environment nor the system folders can bring in
    // other helpers.
    if (isPackaged(context.bundleUrl)) {
        return folders;
    }
    if (context.testHelpers) {
        folders.append(*context.testHelpers);
    }
    if (!context.checkoutRoot.isEmpty()) {
        folders.append(QDir(context.checkoutRoot).filePath(QStringLiteral(".build/video-tools")));
    }
    folders.append(context.systemFolders);
    // Skipping empty parts keeps "a::b" or a trailing colon from adding an empty folder, which
    // QDir would treat as the current folder.
    folders.append(context.path.split(u':', Qt::SkipEmptyParts));
    return folders;
}

bool isExecutableFile(const QString &path)
{
    // Both checks are needed: access alone accepts a searchable directory, and isFile alone
    // accepts a file without execute permission.
    return QFileInfo(path).isFile() && ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

std::optional<QUrl> find(const QString &name, const QStringList &folders)
{
    for (const QString &folder : folders) {
        // A relative folder from PATH is resolved against the current folder, so the URL returned
        // is always absolute.
        const QString candidate = QFileInfo(QDir(folder), name).absoluteFilePath();
        if (isExecutableFile(candidate)) {
            return QUrl::fromLocalFile(candidate);
        }
    }
    return std::nullopt;
}

} // namespace

VideoTools::SearchContext VideoTools::SearchContext::current()
{
    // In a build tree the application folder is simply a folder that is no bundle.
    SearchContext context;
    context.bundleUrl = QUrl::fromLocalFile(ApplicationFolder::root());
    if (qEnvironmentVariableIsSet("ORVELLA_TEST_HELPERS")) {
        context.testHelpers = qEnvironmentVariable("ORVELLA_TEST_HELPERS");
    }
    context.path = qEnvironmentVariable("PATH");
    context.checkoutRoot = ApplicationFolder::checkoutRoot();
    context.systemFolders = {
        QStringLiteral("/opt/homebrew/bin"),
        QStringLiteral("/usr/local/bin"),
        QStringLiteral("/usr/bin"),
        QStringLiteral("/bin"),
    };
    return context;
}

const QStringList &VideoTools::toolNames()
{
    static const QStringList names = {
        QStringLiteral("yt-dlp"),
        QStringLiteral("ffmpeg"),
        QStringLiteral("ffprobe"),
        QStringLiteral("node"),
    };
    return names;
}

VideoTools VideoTools::discover()
{
    return discover(SearchContext::current());
}

VideoTools VideoTools::discover(const SearchContext &context)
{
    const QMap<QString, QUrl> found = locations(context);
    // The map holds at most one entry per name, so a smaller size means at least one tool is
    // absent; missing searches the folders again instead of reusing this result.
    if (found.size() < toolNames().size()) {
        throw VideoError::missingTools(missing(context));
    }
    return VideoTools{found.value(QStringLiteral("yt-dlp")), found.value(QStringLiteral("ffmpeg")),
                      found.value(QStringLiteral("ffprobe")), found.value(QStringLiteral("node"))};
}

QMap<QString, QUrl> VideoTools::locations(const SearchContext &context)
{
    const QStringList folders = searchFolders(context);
    QMap<QString, QUrl> found;
    for (const QString &name : toolNames()) {
        // A name with no hit gets no entry, so an empty QUrl never stands for a found tool.
        if (const std::optional<QUrl> location = find(name, folders)) {
            found.insert(name, *location);
        }
    }
    return found;
}

QStringList VideoTools::missing()
{
    return missing(SearchContext::current());
}

QStringList VideoTools::missing(const SearchContext &context)
{
    const QMap<QString, QUrl> found = locations(context);
    QStringList names;
    for (const QString &name : toolNames()) {
        if (!found.contains(name)) {
            names.append(name);
        }
    }
    return names;
}
