// The welcome sheet in the real application: when it opens, and what Continue keeps.

#include "QStringPrinter.h"
#include "ApplicationFixture.h"
#include "EnvironmentOverride.h"
#include "OpenApplication.h"
#include "RecordingOpener.h"
#include "WaitUntil.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Settings are cleared before and after each test so that the welcome flag from one test cannot
// hide or show the sheet in the next.
class WelcomeSheetTest : public testing::Test
{
protected:
    // With no stored flag, the first start shows the welcome sheet.
    void SetUp() override { QSettings().clear(); }

    void TearDown() override { QSettings().clear(); }

    QTemporaryDir data;
    QTemporaryDir chosen;
    ApplicationFixture folder;
};

TEST_F(WelcomeSheetTest, AnEmptyLibraryOnFirstStartOpensItAndContinueKeepsTheFolderAndTheFlag)
{
    {
        // The inner scope destroys this application before the second one opens on the same data
        // folder, which acts as a restart.
        OpenApplication app(data.path());
        ASSERT_TRUE(waitUntil([&] { return app.isShown(u"continueButton"_s); }));
        EXPECT_FALSE(app.isShown(u"installerHint"_s));
        const DownloadSettings before = app.engine().settings();
        // The folder step starts with the engine's default download directory.
        EXPECT_EQ(app.text(u"folderStepDetail"_s), QDir::cleanPath(before.directory.toLocalFile()));

        // What the folder dialog hands over when the user confirms a folder.
        QMetaObject::invokeMethod(app.find(u"welcomeSheet"_s), "chooseFolder",
                                  Q_ARG(QVariant, QUrl::fromLocalFile(chosen.path())));
        // Choosing a folder changes what the sheet shows, and only the directory in the settings.
        EXPECT_EQ(app.text(u"folderStepDetail"_s), chosen.path());
        EXPECT_EQ(app.engine().settings().simultaneousDownloads, before.simultaneousDownloads);

        ASSERT_TRUE(app.click(u"continueButton"_s));
        EXPECT_TRUE(waitUntil([&] { return !app.isShown(u"continueButton"_s); }));
        // Continue stores the flag that keeps the sheet closed on later starts.
        EXPECT_TRUE(QSettings().value(u"OrvellaWelcomeCompleted"_s).toBool());
    }
    OpenApplication again(data.path());
    // The chosen folder outlives the restart, and with the flag set the sheet stays closed.
    EXPECT_EQ(QDir::cleanPath(again.engine().settings().directory.toLocalFile()), chosen.path());
    EXPECT_FALSE(again.isShown(u"continueButton"_s));
    EXPECT_EQ(again.find(u"welcomeSheet"_s), nullptr);
}

TEST_F(WelcomeSheetTest, TheHelpMenuOpensItAgainAndReturnFinishesItWithoutAClickFirst)
{
    // The flag is set in advance so the sheet does not open by itself, and the test can reopen it
    // through the shell.
    QSettings().setValue(u"OrvellaWelcomeCompleted"_s, true);
    OpenApplication app(data.path());
    EXPECT_EQ(app.find(u"welcomeSheet"_s), nullptr);
    app.shell().setShowWelcome(true);
    ASSERT_TRUE(waitUntil([&] { return app.isShown(u"continueButton"_s); }));
    // Return is pressed with no earlier click, so the sheet's own key handling has to finish it.
    app.pressInWindow(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !app.shell().showWelcome(); }));
}

TEST_F(WelcomeSheetTest, ChooseOpensTheFolderDialogAndEscapeLeavesTheSheetOpen)
{
    OpenApplication app(data.path());
    ASSERT_TRUE(waitUntil([&] { return app.isShown(u"welcomeChooseButton"_s); }));
    ASSERT_TRUE(app.click(u"welcomeChooseButton"_s));
    // The dialog is looked up once and then read through this pointer while it opens and closes.
    QObject *dialog = app.find(u"welcomeFolderDialog"_s);
    ASSERT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
    // The dialog opens on the engine's current download directory.
    EXPECT_EQ(dialog->property("currentFolder").toUrl(), app.engine().settings().directory);

    // Return belongs to the dialog while it is open, not to the sheet behind it.
    app.pressInWindow(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !dialog->property("opened").toBool(); }));
    // Escape closes only the dialog, and the sheet behind it stays open.
    EXPECT_TRUE(app.shell().showWelcome());
    EXPECT_TRUE(app.isShown(u"continueButton"_s));
}

TEST_F(WelcomeSheetTest, HelpAndSupportOpensTheSupportPageAndLeavesTheSheetOpen)
{
    const RecordingOpener opener;
    OpenApplication app(data.path());
    ASSERT_TRUE(waitUntil([&] { return app.isShown(u"continueButton"_s); }));
    // The button is found by its visible text rather than by an object name.
    ASSERT_TRUE(app.click(OpenApplication::itemWithText(app.window()->contentItem(), u"Help & support"_s)));
    EXPECT_TRUE(waitUntil([&] { return opener.addresses() == QStringList{u"https://orvella.app/support"_s}; }));
    EXPECT_TRUE(app.isShown(u"continueButton"_s));
}

// The sheet offers it only on an installer medium, which a test cannot be run from.
TEST_F(WelcomeSheetTest, OpenApplicationsMakesTheFolderInTheHomeFolderAndHandsItToTheDesktop)
{
    const QTemporaryDir home;
    // HOME points at a temporary folder, so the Applications folder is created there. Members are
    // destroyed in reverse order, so the application closes before HOME is restored and that
    // folder is removed.
    const EnvironmentOverride homeOverride("HOME", home.path().toUtf8());
    const RecordingOpener opener;
    OpenApplication app(data.path());
    const QString applications = home.path() + u"/Applications"_s;

    // The shell's method is called directly, which skips the sheet's button.
    app.shell().openApplicationsFolder();

    EXPECT_TRUE(QDir(applications).exists());
    EXPECT_TRUE(
        waitUntil([&] { return opener.addresses() == QStringList{QUrl::fromLocalFile(applications).toString()}; }));
}

} // namespace
