// The new-download sheet in the real application, against the test server on 127.0.0.1.

#include "QStringPrinter.h"
#include "ApplicationFixture.h"
#include "OpenApplication.h"
#include "WaitUntil.h"

#include "EngineHarness.h"
#include "TestServer.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Each test starts with the same setup. The test server serves a 300,000-byte body at
// /files/report, whose Content-Disposition names "Quarterly Report.bin". The application runs on
// an empty temporary data folder, downloads into a second temporary folder, and has the
// new-download sheet already open with no link in it.
class AddDownloadSheetTest : public testing::Test
{
protected:
    // The file is served before any test can paste its link. The download folder is set before the
    // sheet opens, because the first test expects target.path() as the sheet's destination. A
    // fatal ASSERT here stops the test body from running.
    void SetUp() override
    {
        ServedFile report;
        // 300,000 bytes is what the card shows as "300 KB". The completed download is compared
        // byte for byte with this same pattern.
        report.body = TestServer::patternBody(300'000);
        report.etag = "\"report\"";
        // The quoted name here, not "report" from the path, is what the card shows and what the
        // file is saved under.
        report.contentDisposition = "attachment; filename=\"Quarterly Report.bin\"";
        server.serve(u"/files/report"_s, report);
        app = std::make_unique<OpenApplication>(data.path(), OpenApplication::Welcome::done);
        ASSERT_NE(app->window(), nullptr);
        app->setDownloadFolder(target.path());
        openSheet();
    }

    // The ASSERT returns only from this helper, so a caller goes on after a failure that gtest has
    // recorded.
    void openSheet() { ASSERT_TRUE(app->openNewDownloadSheet()); }

    // Text reaches the field through the clipboard and the sheet's paste button, so it keeps any
    // surrounding spaces or line breaks.
    void paste(const QString &text)
    {
        QGuiApplication::clipboard()->setText(text);
        ASSERT_TRUE(app->click(u"pasteButton"_s));
    }

    // False means waitUntil gave up before the card showed; callers wrap this in ASSERT_TRUE.
    [[nodiscard]] bool waitForCard(const QString &card)
    {
        return waitUntil([&] { return app->isShown(card); });
    }

    [[nodiscard]] QObject *model() const { return app->find(u"addDownloadModel"_s); }
    [[nodiscard]] QString primaryTitle() const { return app->text(u"primaryButton"_s); }
    [[nodiscard]] bool primaryEnabled() const { return app->item(u"primaryButton"_s)->isEnabled(); }

    [[nodiscard]] QString link() const { return server.url(u"/files/report"_s).toString(); }

    TestServer server;
    QTemporaryDir data;
    QTemporaryDir target;
    ApplicationFixture folder;
    // Declared last, so it is destroyed first: the application closes before the fixture, both
    // temporary folders and the server go away.
    std::unique_ptr<OpenApplication> app;
};

TEST_F(AddDownloadSheetTest, APastedFileLinkIsCheckedShownAndDownloaded)
{
    EXPECT_FALSE(app->isShown(u"directoryPath"_s)) << "no destination before a result";
    // The spaces and line break around the link test trimming: the next check expects the field to
    // hold the bare link.
    paste(u"  "_s + link() + u"\n"_s);

    EXPECT_EQ(app->text(u"linkField"_s), link());
    EXPECT_TRUE(app->isShown(u"checkingLine"_s));
    EXPECT_EQ(primaryTitle(), u"Checking…"_s);
    EXPECT_FALSE(primaryEnabled());
    ASSERT_TRUE(waitForCard(u"fileCard"_s));
    EXPECT_FALSE(app->isShown(u"checkingLine"_s));
    EXPECT_EQ(app->text(u"fileCardName"_s), u"Quarterly Report.bin"_s);
    // The 300,000-byte size reads "300 KB", followed by the host of the served link.
    EXPECT_EQ(app->text(u"fileCardDetails"_s), u"300 KB · 127.0.0.1"_s);
    EXPECT_EQ(app->text(u"directoryPath"_s), target.path());
    EXPECT_EQ(primaryTitle(), u"Start Download"_s);

    ASSERT_TRUE(app->click(u"primaryButton"_s));
    EXPECT_TRUE(waitUntil([&] { return app->find(u"addDownloadSheet"_s) == nullptr; }));
    ASSERT_EQ(app->engine().items().size(), 1);
    // The id is taken as soon as the item is added, so the later check proves that the completed
    // item is this same one.
    const QUuid id = app->engine().items().first().id;
    ASSERT_TRUE(waitUntil([&] {
        // The empty check guards first() while the list is polled again and again.
        return !app->engine().items().isEmpty() && app->engine().items().first().status == DownloadStatus::completed;
    }));
    const DownloadItem &item = app->engine().items().first();
    EXPECT_EQ(item.id, id);
    EXPECT_EQ(EngineHarness::fileContents(item.savedPath->toLocalFile()), TestServer::patternBody(300'000));
    EXPECT_EQ(QFileInfo(item.savedPath->toLocalFile()).fileName(), u"Quarterly Report.bin"_s);
}

// Clicking startToggle turns starting at once off, so the title switches to "Add Download".
// Confirming then adds a paused item under the typed name instead of the server's name.
TEST_F(AddDownloadSheetTest, WithoutStartingAtOnceTheDownloadIsAddedPausedUnderTheTypedName)
{
    paste(link());
    ASSERT_TRUE(waitForCard(u"fileCard"_s));
    ASSERT_TRUE(app->click(u"startToggle"_s));
    EXPECT_EQ(primaryTitle(), u"Add Download"_s);
    app->type(u"filenameField"_s, u"mine.bin"_s);
    // Return in the name field confirms.
    app->press(u"filenameField"_s, Qt::Key_Return);

    ASSERT_TRUE(waitUntil([&] { return app->find(u"addDownloadSheet"_s) == nullptr; }));
    ASSERT_EQ(app->engine().items().size(), 1);
    EXPECT_EQ(app->engine().items().first().status, DownloadStatus::paused);
    EXPECT_EQ(app->engine().items().first().filename, u"mine.bin"_s);
}

TEST_F(AddDownloadSheetTest, ReturnConfirmsFromAFieldOrTheCheckBox)
{
    struct Case
    {
        const char *clicked; // the control clicked last, which keeps the focus: no push button, which Return presses
        bool startsAtOnce; // clicking the checkbox turns "Start downloading immediately" off
    };
    // The second case reopens the sheet, because the first confirm closed it. Two items must exist
    // at the end, one per case.
    const Case cases[] = {{"filenameField", true}, {"startToggle", false}};
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.clicked);
        // On the first pass the sheet is still open from SetUp, and opening it twice is avoided.
        if (!app->find(u"addDownloadSheet"_s))
            openSheet();
        paste(link());
        ASSERT_TRUE(waitForCard(u"fileCard"_s));
        ASSERT_TRUE(app->click(QString::fromLatin1(testCase.clicked)));
        // Focus must stay on the clicked control, so that Return goes to the sheet's confirm and
        // not to some button.
        EXPECT_TRUE(app->item(QString::fromLatin1(testCase.clicked))->hasActiveFocus());
        // Pasting the same link again checks it again: Return confirms once it is back.
        ASSERT_TRUE(waitUntil([&] { return primaryEnabled(); }));

        app->pressInWindow(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return app->find(u"addDownloadSheet"_s) == nullptr; }));
        // A download that did not start at once is paused; one that did start is in any other
        // status.
        EXPECT_EQ(app->engine().items().first().status != DownloadStatus::paused, testCase.startsAtOnce);
    }
    EXPECT_EQ(app->engine().items().size(), 2);
}

// Escape while the folder dialog is open closes the dialog only, and the sheet behind it keeps its
// state.
TEST_F(AddDownloadSheetTest, EachChooseButtonOpensTheFolderDialogAndEscapeClosesOnlyIt)
{
    paste(link());
    ASSERT_TRUE(waitForCard(u"fileCard"_s));
    ASSERT_TRUE(app->click(u"sheetChooseButton"_s));
    QObject *dialog = app->find(u"sheetFolderDialog"_s);
    // The popup opens asynchronously, so the test waits on its opened property.
    ASSERT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
    // The dialog gives a URL, so its local path is cleaned before being compared with
    // target.path().
    EXPECT_EQ(QDir::cleanPath(dialog->property("currentFolder").toUrl().toLocalFile()), target.path());

    app->pressInWindow(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !dialog->property("opened").toBool(); }));
    EXPECT_TRUE(app->isShown(u"linkField"_s)) << "the sheet stays open";
}

TEST_F(AddDownloadSheetTest, TheFolderDialogWalksTheFoldersMakesANewOneAndChoosesIt)
{
    ASSERT_TRUE(QDir(target.path()).mkdir(u"Music"_s));
    paste(link());
    ASSERT_TRUE(waitForCard(u"fileCard"_s));
    ASSERT_TRUE(app->click(u"sheetChooseButton"_s));
    // The dialog is a popup over the window, not an item of it.
    const auto browserShown = [&] { return app->find(u"folderBrowser"_s)->property("visible").toBool(); };
    ASSERT_TRUE(waitUntil(browserShown));
    EXPECT_EQ(app->text(u"folderPath"_s), target.path());
    // Looks through the delegates of folderList's content item for a visible row named "folder-"
    // plus the name. Hidden rows do not count, and nullptr means no such row yet.
    const auto entry = [&](const QString &name) {
        QQuickItem *list = app->item(u"folderList"_s);
        const QList<QQuickItem *> rows = list->property("contentItem").value<QQuickItem *>()->childItems();
        const auto found = std::find_if(rows.cbegin(), rows.cend(), [&](const QQuickItem *row) {
            return row->objectName() == u"folder-"_s + name && row->isVisible();
        });
        return found == rows.cend() ? nullptr : *found;
    };
    // Waits for the row to appear, then clicks its centre. mapToScene turns the row's local centre
    // into window coordinates, which QTest::mouseClick needs. It returns false if the row never
    // appears.
    const auto clickEntry = [&](const QString &name) {
        QQuickItem *row = nullptr;
        if (!waitUntil([&] { return (row = entry(name)) != nullptr; }))
            return false;
        const QPointF centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
        QTest::mouseClick(row->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return true;
    };

    // Into a folder and back out.
    ASSERT_TRUE(clickEntry(u"Music"_s));
    EXPECT_EQ(app->text(u"folderPath"_s), target.filePath(u"Music"_s));
    ASSERT_TRUE(app->click(u"folderUpButton"_s));
    EXPECT_EQ(app->text(u"folderPath"_s), target.path());

    // A new folder, named and made with Return, is the one shown.
    EXPECT_FALSE(app->isShown(u"newFolderName"_s));
    ASSERT_TRUE(app->click(u"newFolderButton"_s));
    ASSERT_TRUE(app->isShown(u"newFolderName"_s));
    EXPECT_TRUE(app->item(u"newFolderName"_s)->hasActiveFocus());
    // Keys are sent one by one to the window and reach the focused name field. toLatin1 is enough
    // for this plain ASCII name.
    for (const QChar character : u"Podcasts 2"_s)
        QTest::keyClick(app->window(), character.toLatin1());
    QTest::keyClick(app->window(), Qt::Key_Return);
    // Return both creates the folder on disk and moves the dialog into it.
    EXPECT_TRUE(QFileInfo(target.filePath(u"Podcasts 2"_s)).isDir());
    EXPECT_EQ(app->text(u"folderPath"_s), target.filePath(u"Podcasts 2"_s));
    EXPECT_FALSE(app->isShown(u"newFolderName"_s));
    EXPECT_TRUE(browserShown()) << "making a folder does not choose it yet";

    // A name already taken is refused, in words, and nothing is made.
    ASSERT_TRUE(app->click(u"folderUpButton"_s));
    ASSERT_TRUE(app->click(u"newFolderButton"_s));
    for (const QChar character : u"Music"_s)
        QTest::keyClick(app->window(), character.toLatin1());
    ASSERT_TRUE(app->click(u"createFolderButton"_s));
    EXPECT_EQ(app->text(u"newFolderFailure"_s), u"The name “Music” is already taken in this folder."_s);
    // The refused name leaves the dialog in the folder it was showing.
    EXPECT_EQ(app->text(u"folderPath"_s), target.path());

    // Choose hands the folder shown to this download only.
    ASSERT_TRUE(clickEntry(u"Podcasts 2"_s));
    ASSERT_TRUE(app->click(u"folderChooseButton"_s));
    ASSERT_TRUE(waitUntil([&] { return !browserShown(); }));
    EXPECT_EQ(app->text(u"directoryPath"_s), target.filePath(u"Podcasts 2"_s));
    // The engine's download folder is still target: choosing changed this sheet's destination
    // only.
    EXPECT_EQ(QDir::cleanPath(app->engine().settings().directory.toLocalFile()), target.path());
    EXPECT_TRUE(app->isShown(u"linkField"_s)) << "the sheet stays open";

    // Cancel keeps the folder as it was.
    ASSERT_TRUE(app->click(u"sheetChooseButton"_s));
    ASSERT_TRUE(waitUntil(browserShown));
    // Moving up before Cancel proves that the folder browsed to is dropped, not taken.
    ASSERT_TRUE(app->click(u"folderUpButton"_s));
    ASSERT_TRUE(app->click(u"folderCancelButton"_s));
    ASSERT_TRUE(waitUntil([&] { return !browserShown(); }));
    EXPECT_EQ(app->text(u"directoryPath"_s), target.filePath(u"Podcasts 2"_s));
}

TEST_F(AddDownloadSheetTest, AFolderRemovedSinceItWasChosenOpensTheDialogInTheNearestOneLeft)
{
    ASSERT_TRUE(QDir(target.path()).mkdir(u"Music"_s));
    // The saved folder is two levels inside a folder removed right after, so neither it nor its
    // parent exists. Music gives target itself a subfolder.
    app->setDownloadFolder(target.filePath(u"Gone/Deeper"_s));
    ASSERT_TRUE(QDir(target.filePath(u"Gone"_s)).removeRecursively());
    // The sheet is closed and opened again so that the new sheet starts from the changed folder
    // setting.
    app->press(u"linkField"_s, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return app->find(u"addDownloadSheet"_s) == nullptr; }));
    openSheet();
    paste(link());
    ASSERT_TRUE(waitForCard(u"fileCard"_s));
    ASSERT_TRUE(app->click(u"sheetChooseButton"_s));
    ASSERT_TRUE(waitUntil([&] { return app->find(u"folderBrowser"_s)->property("opened").toBool(); }));

    // The dialog falls back to target, the nearest ancestor that still exists.
    EXPECT_EQ(app->text(u"folderPath"_s), target.path());
    ASSERT_TRUE(app->click(u"folderChooseButton"_s));
    EXPECT_TRUE(waitUntil([&] { return app->text(u"directoryPath"_s) == target.path(); }));
}

TEST_F(AddDownloadSheetTest, CancelClosesTheSheetWithoutAddingAnything)
{
    paste(link());
    ASSERT_TRUE(waitForCard(u"fileCard"_s));
    ASSERT_TRUE(app->click(u"cancelButton"_s));
    ASSERT_TRUE(waitUntil([&] { return app->find(u"addDownloadSheet"_s) == nullptr; }));
    EXPECT_TRUE(app->engine().items().isEmpty());
}

TEST_F(AddDownloadSheetTest, TypingAfterAResultHidesTheStaleCardAndResetsTheChoices)
{
    paste(link());
    ASSERT_TRUE(waitForCard(u"fileCard"_s));
    // A typed name gives the reset something to clear.
    app->type(u"filenameField"_s, u"renamed.bin"_s);

    app->item(u"linkField"_s)->forceActiveFocus();
    // End then X appends an x to the link, so the field no longer matches the checked link.
    QTest::keyClick(app->window(), Qt::Key_End);
    QTest::keyClick(app->window(), Qt::Key_X);
    EXPECT_FALSE(app->isShown(u"fileCard"_s));
    EXPECT_TRUE(app->isShown(u"checkingLine"_s));
    // The edit also drops the typed name from the sheet's model.
    EXPECT_EQ(model()->property("filename").toString(), QString());

    // Backspace restores the original link. The check runs again and shows the card, but the name
    // field stays empty and the earlier name does not come back.
    QTest::keyClick(app->window(), Qt::Key_Backspace);
    ASSERT_TRUE(waitForCard(u"fileCard"_s));
    EXPECT_EQ(app->text(u"filenameField"_s), QString());
}

TEST_F(AddDownloadSheetTest, PastingTheSameLinkChecksAtOnceAndAnotherAfterThePause)
{
    paste(link());
    ASSERT_TRUE(waitForCard(u"fileCard"_s));
    // Counted after the first check has finished, so the next wait looks only for a new probe.
    const qsizetype probes = server.requests(u"/files/report"_s).size();

    // While this thread waits, the typing pause (a timer of this thread) cannot end: a probe
    // that arrives meanwhile was started at once.
    paste(link());
    EXPECT_TRUE(server.waitForRequests(u"/files/report"_s, probes + 1, 30s));
    ASSERT_TRUE(waitForCard(u"fileCard"_s));

    // A different link waits for the typing pause. While this thread blocks for a second, no probe
    // can start; the probe arrives only once waitUntil polls.
    server.serve(u"/files/other"_s, ServedFile::page(200, "x"));
    paste(server.url(u"/files/other"_s).toString());
    EXPECT_FALSE(server.waitForRequests(u"/files/other"_s, 1, 1s));
    EXPECT_TRUE(waitUntil([&] { return !server.requests(u"/files/other"_s).isEmpty(); }));
}

TEST_F(AddDownloadSheetTest, ALinkThatIsNotHttpShowsTheFailureLineAndDisablesTheButton)
{
    // A non-HTTP link fails at once without any check. The button reads "Check Link" but stays
    // disabled, and no checking line appears.
    app->type(u"linkField"_s, u"ftp://127.0.0.1/file"_s);
    EXPECT_TRUE(app->isShown(u"failureLine"_s));
    EXPECT_EQ(app->text(u"failureLine"_s), u"Paste one complete HTTP or HTTPS link."_s);
    EXPECT_EQ(primaryTitle(), u"Check Link"_s);
    EXPECT_FALSE(primaryEnabled());
    EXPECT_FALSE(app->isShown(u"checkingLine"_s));
}

TEST_F(AddDownloadSheetTest, AFailedCheckShowsTheServersSentenceAndCheckLinkRetries)
{
    server.serve(u"/page"_s, ServedFile::page(404, "<html>gone</html>"));
    paste(server.url(u"/page"_s).toString());
    // A 404 page counts as a failed check. The failure line carries the server's sentence, and
    // retrying is allowed.
    ASSERT_TRUE(waitUntil([&] { return app->isShown(u"failureLine"_s); }));
    EXPECT_FALSE(app->text(u"failureLine"_s).isEmpty());
    EXPECT_EQ(primaryTitle(), u"Check Link"_s);
    ASSERT_TRUE(primaryEnabled());

    ServedFile file;
    file.body = TestServer::patternBody(1000);
    // The same path now serves a file, so clicking "Check Link" again succeeds.
    server.serve(u"/page"_s, file);
    ASSERT_TRUE(app->click(u"primaryButton"_s));
    EXPECT_TRUE(waitForCard(u"fileCard"_s));
}

TEST_F(AddDownloadSheetTest, EscapeClosesTheSheetAndANewSheetStartsEmpty)
{
    paste(link());
    ASSERT_TRUE(waitForCard(u"fileCard"_s));
    // Escape from the link field closes the sheet without adding the checked link. Opening the
    // sheet again starts with an empty field and no card.
    app->press(u"linkField"_s, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return app->find(u"addDownloadSheet"_s) == nullptr; }));
    EXPECT_TRUE(app->engine().items().isEmpty());

    openSheet();
    EXPECT_EQ(app->text(u"linkField"_s), QString());
    EXPECT_FALSE(app->isShown(u"fileCard"_s));
}

} // namespace
