// The settings window in the real application: the engine's settings, the video helpers and
// the update check against a feed served from 127.0.0.1.

#include "QStringPrinter.h"
#include "ApplicationFixture.h"
#include "OpenApplication.h"
#include "RecordingOpener.h"
#include "WaitUntil.h"

#include "TestServer.h"
#include "files/DownloadRepository.h"
#include "video/VideoTools.h"
#include <QDebug>

#include <QDir>
#include <QJsonObject>
#include <QSettings>
#include <QKeySequence>
#include <QQuickWindow>
#include <QQuickItem>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Opens the real application on a temporary data folder for each test and shows its settings
// window. Members are destroyed in reverse order, so the application closes before its application
// folder and then its data folder are removed.
class SettingsWindowTest : public testing::Test
{
protected:
    void open()
    {
        app = std::make_unique<OpenApplication>(data.path());
        ASSERT_NE(app->window(), nullptr);
        // The welcome sheet is dismissed through the shell rather than by a click.
        app->shell().finishWelcome();
        showSettings();
    }

    void showSettings()
    {
        app->shell().requestSettings();
        // The stepper stands for the whole window: once it is shown, the settings window is open
        // and laid out.
        ASSERT_TRUE(waitUntil([&] { return app->isShown(u"simultaneousStepper"_s); }));
    }

    void closeSettings()
    {
        // The settings window is looked up by name as a QWindow, and closing it hides every item
        // in it.
        qobject_cast<QWindow *>(app->find(u"preferencesWindow"_s))->close();
        ASSERT_TRUE(waitUntil([&] { return !app->isShown(u"simultaneousStepper"_s); }));
    }

    /// One step of the stepper, as its arrows make it.
    void stepOnce(const char *direction)
    {
        QObject *stepper = app->find(u"simultaneousStepper"_s);
        // increase and decrease only move the value; valueModified, which applies the change to
        // the settings, is emitted next the way the arrows would emit it.
        QMetaObject::invokeMethod(stepper, direction);
        app->activate(u"simultaneousStepper"_s, "valueModified");
    }

    /// The settings as the engine saved them, read from its snapshot: a second engine on the library
    /// would tidy what the running one is still writing.
    [[nodiscard]] DownloadSettings saved() const
    {
        // The trailing slash makes the URL name the folder itself. With no snapshot the result is
        // default settings, so a condition that a default value satisfies would hold before
        // anything is written.
        const auto snapshot = DownloadRepository(QUrl::fromLocalFile(data.path() + u'/')).load();
        return snapshot ? snapshot->settings : DownloadSettings();
    }

    /// Whether the engine's writer thread puts the settings on disk in time.
    [[nodiscard]] bool savedSoon(const std::function<bool(const DownloadSettings &)> &holds) const
    {
        return waitUntil([&] { return holds(saved()); });
    }

    /// Describes the application as one whose updates come from `feed`, version 1.0.
    void configureUpdates(const QUrl &feed)
    {
        // Version 1.0 is the installed version that update messages compare against.
        folder.writeInfo({{u"OVUpdatesEnabled"_s, true},
                          {u"OVUpdateFeedURL"_s, feed.toString()},
                          {u"CFBundleShortVersionString"_s, u"1.0"_s}});
    }

    QTemporaryDir data;
    ApplicationFixture folder;
    std::unique_ptr<OpenApplication> app;
};

TEST_F(SettingsWindowTest, TheStepperAndThePickerChangeTheEnginesSettingsAndSaveThem)
{
    open();
    // The engine starts with 2 simultaneous downloads.
    EXPECT_EQ(app->text(u"simultaneousLabel"_s), u"Simultaneous downloads: 2"_s);
    stepOnce("increase");
    // The engine's value changes at once, while its writer thread saves to disk later, which is
    // why savedSoon polls.
    EXPECT_EQ(app->engine().settings().simultaneousDownloads, 3);
    EXPECT_TRUE(savedSoon([](const DownloadSettings &saved) { return saved.simultaneousDownloads == 3; }));
    EXPECT_EQ(app->text(u"simultaneousLabel"_s), u"Simultaneous downloads: 3"_s);
    for (int step = 0; step < 5; ++step)
        stepOnce("increase");
    EXPECT_EQ(app->engine().settings().simultaneousDownloads, 6);
    for (int step = 0; step < 8; ++step)
        stepOnce("decrease");
    EXPECT_EQ(app->engine().settings().simultaneousDownloads, 1);

    QObject *picker = app->find(u"connectionsPicker"_s);
    // The default of 4 connections is entry 2 of 1, 2, 4 and 8.
    EXPECT_EQ(picker->property("currentIndex").toInt(), 2);
    app->activate(u"connectionsPicker"_s, "activated", Q_ARG(int, 3));
    EXPECT_EQ(app->engine().settings().connectionsPerDownload, 8);
    EXPECT_TRUE(savedSoon([](const DownloadSettings &saved) { return saved.connectionsPerDownload == 8; }));

    // A stored 3 matches no entry until one is picked.
    DownloadSettings settings = app->engine().settings();
    settings.connectionsPerDownload = 3;
    // Set on the engine directly, bypassing the picker, to a count that has no entry.
    app->engine().updateSettings(settings);
    // The picker follows the engine: no entry is selected and no text is shown.
    EXPECT_EQ(picker->property("currentIndex").toInt(), -1);
    EXPECT_EQ(picker->property("displayText").toString(), QString());
    // Picking entry 1 writes 2 connections and selects that entry again.
    app->activate(u"connectionsPicker"_s, "activated", Q_ARG(int, 1));
    EXPECT_EQ(app->engine().settings().connectionsPerDownload, 2);
    EXPECT_EQ(picker->property("currentIndex").toInt(), 1);
}

TEST_F(SettingsWindowTest, ChooseOpensTheFolderDialog)
{
    open();
    app->activate(u"settingsChooseButton"_s, "clicked");
    QObject *dialog = app->find(u"settingsFolderDialog"_s);
    ASSERT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
    // The dialog opens on the engine's current download folder.
    EXPECT_EQ(dialog->property("currentFolder").toUrl(), app->engine().settings().directory);
    QMetaObject::invokeMethod(dialog, "close");
    EXPECT_TRUE(app->isShown(u"simultaneousStepper"_s)) << "the settings window stays open";
}

TEST_F(SettingsWindowTest, EscapeAndCtrlWCloseIt)
{
    open();
    struct Press
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Each pass closes the window with one key combination, checks the result, and reopens the
    // window for the next pass.
    for (const Press press : {Press{Qt::Key_Escape, Qt::NoModifier}, Press{Qt::Key_W, Qt::ControlModifier}}) {
        SCOPED_TRACE(QKeySequence(press.key | press.modifiers).toString().toStdString());
        auto *settings = qobject_cast<QQuickWindow *>(app->find(u"preferencesWindow"_s));
        ASSERT_TRUE(app->isShown(u"simultaneousStepper"_s));
        // The key goes to the settings window, not to the main window, and that window keeps its
        // focus where it is.
        app->pressInWindow(press.key, press.modifiers, settings);
        ASSERT_TRUE(waitUntil([&] { return !app->isShown(u"simultaneousStepper"_s); }));
        EXPECT_TRUE(app->window()->isVisible()) << "the main window stays";
        showSettings();
    }
}

TEST_F(SettingsWindowTest, TheVideoRowReadsTheHelpersOnEveryShowAndOnCheckToolsAgain)
{
    // ffprobe is missing when the window first opens.
    folder.provideHelpers({u"yt-dlp"_s, u"ffmpeg"_s, u"node"_s});
    open();
    EXPECT_EQ(app->text(u"videoSupportValue"_s), u"Setup needed"_s);
    EXPECT_TRUE(app->text(u"toolsCaption"_s).startsWith(u"Some included video tools are missing."_s));

    folder.provideHelpers({u"yt-dlp"_s, u"ffmpeg"_s, u"ffprobe"_s, u"node"_s});
    // Check Tools Again re-reads the helpers while the window stays open.
    app->activate(u"checkToolsButton"_s, "clicked");
    EXPECT_EQ(app->text(u"videoSupportValue"_s), u"Ready"_s);
    EXPECT_TRUE(app->text(u"toolsCaption"_s).startsWith(u"Paste a public video link in New Download."_s));

    closeSettings();
    // yt-dlp is removed while the window is closed; reopening shows the change, so the helpers are
    // read on every show.
    folder.provideHelpers({u"ffmpeg"_s, u"ffprobe"_s, u"node"_s});
    showSettings();
    EXPECT_EQ(app->text(u"videoSupportValue"_s), u"Setup needed"_s);
}

TEST_F(SettingsWindowTest, WithoutUpdatesTheVersionAndTheReleaseCaptionShow)
{
    open();
    // No update configuration was written, so there is no version string and the update controls
    // stay hidden.
    EXPECT_EQ(app->text(u"versionValue"_s), u"Development"_s);
    EXPECT_FALSE(app->isShown(u"checkForUpdatesButton"_s));
    EXPECT_FALSE(app->isShown(u"automaticChecksToggle"_s));
}

TEST_F(SettingsWindowTest, CheckForUpdatesReportsInTheSettingsWindowAsPlainTextAndOffersOnlyHttpsPages)
{
    struct Case
    {
        QByteArray feed;
        QString message;
        bool offersPage;
    };
    // The second feed puts markup in the version and an http page: the message quotes the markup
    // literally in plain-text format, and no release page is offered.
    const Case cases[] = {
        {R"({"version": "2.0", "page": "https://orvella.app/releases/2.0"})",
         u"Orvella 2.0 is available. You have 1.0."_s, true},
        {R"({"version": "2.1<b>bold</b>", "page": "http://orvella.app/releases/2.1"})",
         u"Orvella 2.1<b>bold</b> is available. You have 1.0."_s, false},
    };
    TestServer server;
    // The test server runs on the loopback address, where plain http is allowed for the feed.
    configureUpdates(server.url(u"/appcast.json"_s));
    open();
    EXPECT_EQ(app->text(u"versionValue"_s), u"1.0"_s);
    EXPECT_TRUE(app->isShown(u"automaticChecksToggle"_s));
    QObject *report = app->find(u"settingsUpdateReport"_s);
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.feed.toStdString());
        ServedFile feed;
        feed.body = testCase.feed;
        feed.contentType = "application/json";
        // Serving the path again replaces the previous case's feed.
        server.serve(u"/appcast.json"_s, feed);
        // Waiting until the button is enabled means the previous case's check has finished before
        // the next click.
        ASSERT_TRUE(waitUntil([&] { return app->item(u"checkForUpdatesButton"_s)->isEnabled(); }));

        app->activate(u"checkForUpdatesButton"_s, "clicked");
        ASSERT_TRUE(waitUntil([&] { return report->property("opened").toBool(); }));
        const QObject *mainReport = app->find(u"updateReport"_s);
        // The main window's report either does not exist or stays hidden.
        EXPECT_FALSE(mainReport && mainReport->property("visible").toBool()) << "not in the main window";
        const QObject *message = report->findChild<QObject *>(u"updateMessage"_s);
        EXPECT_EQ(message->property("text").toString(), testCase.message);
        EXPECT_EQ(message->property("textFormat").toInt(), Qt::PlainText);
        EXPECT_EQ(report->findChild<QQuickItem *>(u"viewReleaseButton"_s)->isVisible(), testCase.offersPage);
        QMetaObject::invokeMethod(report, "close");
        ASSERT_TRUE(waitUntil([&] { return !report->property("visible").toBool(); }));
    }
    // One request for each case.
    EXPECT_EQ(server.requests(u"/appcast.json"_s).size(), 2);
}

TEST_F(SettingsWindowTest, CheckForUpdatesInTheHelpMenuReportsInTheMainWindow)
{
    TestServer server;
    ServedFile feed;
    feed.body = R"({"version": "2.0", "page": "https://orvella.app/releases/2.0"})";
    feed.contentType = "application/json";
    server.serve(u"/appcast.json"_s, feed);
    configureUpdates(server.url(u"/appcast.json"_s));
    app = std::make_unique<OpenApplication>(data.path(), OpenApplication::Welcome::done);

    ASSERT_TRUE(app->chooseFromMenu(u"&Help"_s, u"Check for Updates…"_s));
    QObject *report = nullptr;
    // The report is looked up again on each poll, so the wait ends only once an object with this
    // name exists and is open.
    ASSERT_TRUE(waitUntil([&] {
        report = app->find(u"updateReport"_s);
        return report && report->property("opened").toBool();
    }));
    EXPECT_EQ(report->findChild<QObject *>(u"updateMessage"_s)->property("text").toString(),
              u"Orvella 2.0 is available. You have 1.0."_s);
    EXPECT_EQ(server.requests(u"/appcast.json"_s).size(), 1);

    // A later check reports in the same dialog, with the feed's new word.
    QMetaObject::invokeMethod(report, "close");
    ASSERT_TRUE(waitUntil([&] { return !report->property("visible").toBool(); }));
    // The feed now names 1.0, the installed version, so the check reports that nothing is newer.
    feed.body = R"({"version": "1.0"})";
    server.serve(u"/appcast.json"_s, feed);
    ASSERT_TRUE(app->chooseFromMenu(u"&Help"_s, u"Check for Updates…"_s));
    ASSERT_TRUE(waitUntil([&] { return report->property("opened").toBool(); }));
    // The second check reuses the same dialog object.
    EXPECT_EQ(app->find(u"updateReport"_s), report);
    EXPECT_EQ(server.requests(u"/appcast.json"_s).size(), 2);
    EXPECT_EQ(report->findChild<QObject *>(u"updateMessage"_s)->property("text").toString(),
              u"Orvella 1.0 is the newest version available."_s);
}

TEST_F(SettingsWindowTest, HelpLicensesAndTheAutomaticChecksSwitchAnswerClicks)
{
    // Its addresses() list gains one entry for each link the application opens, as the waits below
    // count.
    const RecordingOpener opener;
    TestServer server;
    configureUpdates(server.url(u"/appcast.json"_s));
    // The stored choice is removed so that the switch starts off and the first click turns it on.
    QSettings().remove(u"OVAutomaticallyChecksForUpdates"_s);
    // The expected licenses address lies below this folder.
    ASSERT_TRUE(QDir().mkpath(ApplicationFixture::root() + u"/Contents/Resources"_s));
    open();
    auto *settings = qobject_cast<QQuickWindow *>(app->find(u"preferencesWindow"_s));
    const auto control = [&](const QString &label) {
        return OpenApplication::itemWithText(settings->contentItem(), label);
    };

    ASSERT_TRUE(app->click(control(u"Help & support"_s)));
    ASSERT_TRUE(waitUntil([&] { return opener.addresses().size() == 1; }));
    ASSERT_TRUE(app->click(control(u"Open Source Licenses"_s)));
    ASSERT_TRUE(waitUntil([&] { return opener.addresses().size() == 2; }));
    EXPECT_EQ(
        opener.addresses(),
        (QStringList{u"https://orvella.app/support"_s,
                     QUrl::fromLocalFile(ApplicationFixture::root() + u"/Contents/Resources/Licenses"_s).toString()}));

    QQuickItem *toggle = app->item(u"automaticChecksToggle"_s);
    // The first click turns the switch on and the second turns it off; each value must reach both
    // QSettings and the switch.
    for (const bool wanted : {true, false}) {
        ASSERT_TRUE(app->click(toggle));
        EXPECT_TRUE(
            waitUntil([&] { return QSettings().value(u"OVAutomaticallyChecksForUpdates"_s).toBool() == wanted; }));
        EXPECT_EQ(toggle->property("checked").toBool(), wanted);
    }
    // The stored choice is removed again so that it does not carry over into other tests.
    QSettings().remove(u"OVAutomaticallyChecksForUpdates"_s);
    EXPECT_TRUE(app->isShown(u"simultaneousStepper"_s)) << "the settings window stays open";
}

} // namespace
