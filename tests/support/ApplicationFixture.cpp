/*
 * Arranges the tests' application folder: its Contents/Info.json and a Helpers folder of symlinks
 * to the video tools found outside any bundle. Both the constructor and the destructor remove the
 * description and link every tool, so a test starts from the same folder it leaves behind.
 * provideHelpers first removes the link of every known tool and then relinks only the named ones,
 * so a call fully sets which helpers exist.
 */
#include "ApplicationFixture.h"

#include "ApplicationFolder.h"
#include "video/VideoTools.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

/// Where the helpers are for a program that is not packaged: the checkout's tools first.
QMap<QString, QUrl> installedHelpers()
{
    VideoTools::SearchContext context = VideoTools::SearchContext::current();
    // The bundle is set to a path under the temp folder that nothing creates, so the tools are
    // searched for as for an unpackaged program and not among the links this fixture makes.
    context.bundleUrl = QUrl::fromLocalFile(QDir::tempPath() + u"/no-application"_s);
    return VideoTools::locations(context);
}

} // namespace

ApplicationFixture::ApplicationFixture()
{
    QFile::remove(root() + u"/Contents/Info.json"_s);
    provideHelpers(VideoTools::toolNames());
}

ApplicationFixture::~ApplicationFixture()
{
    QFile::remove(root() + u"/Contents/Info.json"_s);
    provideHelpers(VideoTools::toolNames());
}

QString ApplicationFixture::root()
{
    return ApplicationFolder::root();
}

void ApplicationFixture::writeInfo(const QJsonObject &info)
{
    QDir().mkpath(root() + u"/Contents"_s);
    QFile file(root() + u"/Contents/Info.json"_s);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(info).toJson());
}

void ApplicationFixture::provideHelpers(const QStringList &names)
{
    const QString helpers = root() + u"/Contents/Helpers"_s;
    QDir().mkpath(helpers);
    const QMap<QString, QUrl> installed = installedHelpers();
    for (const QString &tool : VideoTools::toolNames()) {
        const QString link = helpers + u'/' + tool;
        QFile::remove(link);
        if (names.contains(tool))
            QFile::link(installed.value(tool).toLocalFile(), link);
    }
}
