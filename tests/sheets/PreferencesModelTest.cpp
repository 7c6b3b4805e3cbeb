/*
 * Unit tests for the settings model's video-tools status and caption, for the version read from
 * the application's info dictionary, for checking the helpers again after they change, and for the
 * settings editor's connection index and saved limits. Each test builds its own objects, and the
 * fixtures either place helper files in a temporary application folder or open an engine on a
 * temporary library.
 */
#include "QStringPrinter.h"
#include "ApplicationFixture.h"
#include "ApplicationFolder.h"
#include "PreferencesModel.h"
#include "SettingsEditor.h"

#include "EngineHarness.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(PreferencesModelTest, VideoSupportRowAndCaptionFollowTheMissingHelpers)
{
    EXPECT_EQ(PreferencesModel::toolsStatus({}), u"Ready"_s);
    EXPECT_EQ(PreferencesModel::toolsCaption({}),
              u"Paste a public video link in New Download. Orvella detects it automatically and shows the available "
              "quality options. MP4 video and M4A audio are supported."_s);
    // A single missing helper and several missing helpers give the same status and the same
    // caption.
    for (const QStringList &missing : {QStringList{u"ffprobe"_s}, QStringList{u"yt-dlp"_s, u"node"_s}}) {
        EXPECT_EQ(PreferencesModel::toolsStatus(missing), u"Setup needed"_s);
        EXPECT_EQ(PreferencesModel::toolsCaption(missing),
                  u"Some included video tools are missing. Reinstall Orvella from orvella.app, or contact support "
                  "for help. Your download history will be kept."_s);
    }
}

TEST(PreferencesModelTest, VersionIsTheDescriptionsTextElseDevelopment)
{
    struct Case
    {
        QJsonObject info;
        QString version;
    };
    // Only a string value counts as a version: the number 14 under the same key falls back to
    // "Development", as a missing key does.
    const Case cases[] = {
        {{{u"CFBundleShortVersionString"_s, u"1.4.2"_s}}, u"1.4.2"_s},
        {{}, u"Development"_s},
        {{{u"CFBundleShortVersionString"_s, 14}}, u"Development"_s},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(ApplicationFolder::version(testCase.info), testCase.version);
}

TEST(PreferencesModelTest, CheckingAgainFindsARestoredHelper)
{
    ApplicationFixture folder;
    // ffprobe is left out, so the model built next finds it missing without being told to refresh.
    folder.provideHelpers({u"yt-dlp"_s, u"ffmpeg"_s, u"node"_s});
    PreferencesModel model;
    EXPECT_EQ(model.missing(), QStringList{u"ffprobe"_s});
    EXPECT_EQ(model.toolsStatus(), u"Setup needed"_s);

    QSignalSpy changed(&model, &PreferencesModel::missingChanged);
    folder.provideHelpers({u"yt-dlp"_s, u"ffmpeg"_s, u"ffprobe"_s, u"node"_s});
    // The model re-reads the helpers only when asked; the spy shows exactly one change signal.
    model.refreshTools();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(model.missing().isEmpty());
    EXPECT_EQ(model.toolsStatus(), u"Ready"_s);
}

TEST(SettingsEditorTest, ConnectionPickerHasAnEntryOnlyForItsFourChoices)
{
    // Only 1, 2, 4 and 8 connections have picker entries (indexes 0 to 3); any other count gives
    // -1.
    const std::pair<qint64, int> cases[] = {{1, 0}, {2, 1}, {3, -1}, {4, 2}, {5, -1}, {8, 3}};
    for (const auto &[connections, index] : cases)
        EXPECT_EQ(SettingsEditor::connectionsIndex(connections), index) << connections;
}

TEST(SettingsEditorTest, EveryChangeWritesOneFieldOfTheEnginesSettingsAndIsSaved)
{
    EngineHarness harness;
    SettingsEditor editor;
    editor.setManager(&harness.open());
    QSignalSpy changed(&editor, &SettingsEditor::settingsChanged);

    editor.setSimultaneousDownloads(5);
    editor.setConnectionsPerDownload(8);
    // Asking for 9 reads back 6, so the limit stops at 6, yet the call still counts as one of the
    // three changes.
    editor.setSimultaneousDownloads(9);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(editor.simultaneousDownloads(), 6);
    // 8 connections is the fourth entry of 1, 2, 4 and 8.
    EXPECT_EQ(editor.connectionsIndex(), 3);

    const QUrl folder = QUrl::fromLocalFile(harness.dataPath() + u"/Elsewhere"_s);
    editor.setDirectory(folder);
    EXPECT_EQ(editor.directoryPath(), folder.toLocalFile());
    EXPECT_EQ(editor.directoryName(), u"Elsewhere"_s);
    // Changing the folder leaves the limit that was set earlier untouched.
    EXPECT_EQ(editor.simultaneousDownloads(), 6);

    // The saved library opens with the same limits.
    SettingsEditor reopened;
    // A second open of the same harness reads only what was saved to disk.
    reopened.setManager(&harness.open());
    EXPECT_EQ(reopened.simultaneousDownloads(), 6);
    EXPECT_EQ(reopened.connectionsPerDownload(), 8);
}

} // namespace
