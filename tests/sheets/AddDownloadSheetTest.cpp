// The new-download sheet in the real application, against the test server on 127.0.0.1.

#include "QStringPrinter.h"
#include "ApplicationFixture.h"
#include "OpenApplication.h"
#include "WaitUntil.h"

#include "EngineHarness.h"
#include "TestServer.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class AddDownloadSheetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ServedFile report;
        report.body = TestServer::patternBody(300'000);
        report.etag = "\"report\"";
        report.contentDisposition = "attachment; filename=\"Quarterly Report.bin\"";
        server.serve(u"/files/report"_s, report);
        app = std::make_unique<OpenApplication>(data.path(), OpenApplication::Welcome::done);
        ASSERT_NE(app->window(), nullptr);
        app->setDownloadFolder(target.path());
        openSheet();
    }

    void openSheet() { ASSERT_TRUE(app->openNewDownloadSheet()); }

    void paste(const QString &text)
    {
        QGuiApplication::clipboard()->setText(text);
        ASSERT_TRUE(app->click(u"pasteButton"_s));
    }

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
    std::unique_ptr<OpenApplication> app;
};

TEST_F(AddDownloadSheetTest, APastedFileLinkIsCheckedShownAndDownloaded)
{
    EXPECT_FALSE(app->isShown(u"directoryPath"_s)) << "no destination before a result";
    paste(u"  "_s + link() + u"\n"_s);

    EXPECT_EQ(app->text(u"linkField"_s), link());
    EXPECT_TRUE(app->isShown(u"checkingLine"_s));
    EXPECT_EQ(primaryTitle(), u"Checking…"_s);
    EXPECT_FALSE(primaryEnabled());
    ASSERT_TRUE(waitForCard(u"fileCard"_s));
    EXPECT_FALSE(app->isShown(u"checkingLine"_s));
    EXPECT_EQ(app->text(u"fileCardName"_s), u"Quarterly Report.bin"_s);
    EXPECT_EQ(app->text(u"fileCardDetails"_s), u"300 KB · 127.0.0.1"_s);
    EXPECT_EQ(app->text(u"directoryPath"_s), target.path());
    EXPECT_EQ(primaryTitle(), u"Start Download"_s);

    ASSERT_TRUE(app->click(u"primaryButton"_s));
    EXPECT_TRUE(waitUntil([&] { return app->find(u"addDownloadSheet"_s) == nullptr; }));
    ASSERT_EQ(app->engine().items().size(), 1);
    const QUuid id = app->engine().items().first().id;
    ASSERT_TRUE(waitUntil([&] {
        return !app->engine().items().isEmpty() && app->engine().items().first().status == DownloadStatus::completed;
    }));
    const DownloadItem &item = app->engine().items().first();
    EXPECT_EQ(item.id, id);
    EXPECT_EQ(EngineHarness::fileContents(item.savedPath->toLocalFile()), TestServer::patternBody(300'000));
    EXPECT_EQ(QFileInfo(item.savedPath->toLocalFile()).fileName(), u"Quarterly Report.bin"_s);
}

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

TEST_F(AddDownloadSheetTest, ReturnConfirmsWhereverTheFocusIs)
{
    struct Case
    {
        const char *clicked; // the control clicked last, which keeps the focus
        bool startsAtOnce;   // clicking the checkbox turns "Start downloading immediately" off
    };
    const Case cases[] = {{"pasteButton", true}, {"startToggle", false}};
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.clicked);
        if (!app->find(u"addDownloadSheet"_s))
            openSheet();
        paste(link());
        ASSERT_TRUE(waitForCard(u"fileCard"_s));
        ASSERT_TRUE(app->click(QString::fromLatin1(testCase.clicked)));
        EXPECT_TRUE(app->item(QString::fromLatin1(testCase.clicked))->hasActiveFocus());
        // Pasting the same link again checks it again: Return confirms once it is back.
        ASSERT_TRUE(waitUntil([&] { return primaryEnabled(); }));

        app->pressInWindow(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return app->find(u"addDownloadSheet"_s) == nullptr; }));
        EXPECT_EQ(app->engine().items().first().status != DownloadStatus::paused, testCase.startsAtOnce);
    }
    EXPECT_EQ(app->engine().items().size(), 2);
}

TEST_F(AddDownloadSheetTest, EachChooseButtonOpensTheFolderDialogAndEscapeClosesOnlyIt)
{
    paste(link());
    ASSERT_TRUE(waitForCard(u"fileCard"_s));
    ASSERT_TRUE(app->click(u"sheetChooseButton"_s));
    QObject *dialog = app->find(u"sheetFolderDialog"_s);
    ASSERT_TRUE(waitUntil([&] { return dialog->property("visible").toBool(); }));
    EXPECT_EQ(QDir::cleanPath(dialog->property("currentFolder").toUrl().toLocalFile()), target.path());

    app->pressInWindow(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
    EXPECT_TRUE(app->isShown(u"linkField"_s)) << "the sheet stays open";
}

TEST_F(AddDownloadSheetTest, TypingAfterAResultHidesTheStaleCardAndResetsTheChoices)
{
    paste(link());
    ASSERT_TRUE(waitForCard(u"fileCard"_s));
    app->type(u"filenameField"_s, u"renamed.bin"_s);

    app->item(u"linkField"_s)->forceActiveFocus();
    QTest::keyClick(app->window(), Qt::Key_End);
    QTest::keyClick(app->window(), Qt::Key_X);
    EXPECT_FALSE(app->isShown(u"fileCard"_s));
    EXPECT_TRUE(app->isShown(u"checkingLine"_s));
    EXPECT_EQ(model()->property("filename").toString(), QString());

    QTest::keyClick(app->window(), Qt::Key_Backspace);
    ASSERT_TRUE(waitForCard(u"fileCard"_s));
    EXPECT_EQ(app->text(u"filenameField"_s), QString());
}

TEST_F(AddDownloadSheetTest, PastingTheSameLinkChecksAtOnceAndAnotherAfterThePause)
{
    paste(link());
    ASSERT_TRUE(waitForCard(u"fileCard"_s));
    const qsizetype probes = server.requests(u"/files/report"_s).size();

    // While this thread waits, the typing pause (a timer of this thread) cannot end: a probe
    // that arrives meanwhile was started at once.
    paste(link());
    EXPECT_TRUE(server.waitForRequests(u"/files/report"_s, probes + 1, 30s));
    ASSERT_TRUE(waitForCard(u"fileCard"_s));

    server.serve(u"/files/other"_s, ServedFile::page(200, "x"));
    paste(server.url(u"/files/other"_s).toString());
    EXPECT_FALSE(server.waitForRequests(u"/files/other"_s, 1, 1s));
    EXPECT_TRUE(waitUntil([&] { return !server.requests(u"/files/other"_s).isEmpty(); }));
}

TEST_F(AddDownloadSheetTest, ALinkThatIsNotHttpShowsTheFailureLineAndDisablesTheButton)
{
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
    ASSERT_TRUE(waitUntil([&] { return app->isShown(u"failureLine"_s); }));
    EXPECT_FALSE(app->text(u"failureLine"_s).isEmpty());
    EXPECT_EQ(primaryTitle(), u"Check Link"_s);
    ASSERT_TRUE(primaryEnabled());

    ServedFile file;
    file.body = TestServer::patternBody(1000);
    server.serve(u"/page"_s, file);
    ASSERT_TRUE(app->click(u"primaryButton"_s));
    EXPECT_TRUE(waitForCard(u"fileCard"_s));
}

TEST_F(AddDownloadSheetTest, EscapeClosesTheSheetAndANewSheetStartsEmpty)
{
    paste(link());
    ASSERT_TRUE(waitForCard(u"fileCard"_s));
    app->press(u"linkField"_s, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return app->find(u"addDownloadSheet"_s) == nullptr; }));
    EXPECT_TRUE(app->engine().items().isEmpty());

    openSheet();
    EXPECT_EQ(app->text(u"linkField"_s), QString());
    EXPECT_FALSE(app->isShown(u"fileCard"_s));
}

} // namespace
