// The real window over a real engine on a temporary data folder, with downloads from the
// test server on 127.0.0.1.
#include "OpenApplication.h"
#include "WaitUntil.h"
#include "DesktopOpener.h"
#include "EngineHarness.h"
#include "LibraryFixture.h"
#include "RecordingOpener.h"

#include "engine/DownloadManager.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

namespace {

// Reads a QML item's text property. A null item gives an empty string, so a missing item compares
// unequal instead of crashing.
QString text(const QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

// Upper case without braces is the form that row object names ("row-" plus this) and the
// dashboard's expanded property carry.
QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Each test opens the real window on a temporary data folder with the welcome sheet done. Files
// are saved into a second temporary folder, and a local TestServer serves them.
class AppWindowTest : public testing::Test
{
protected:
    AppWindowTest()
    {
        session = std::make_unique<OpenApplication>(data.path(), OpenApplication::Welcome::done);
        manager = session->state().manager();
        // Saved files go to the target folder, where the tests later look for them on disk.
        manager->updateSettings({QUrl::fromLocalFile(target.path() + u'/'), 2, 4});
    }

    // Null until the list has made the row's delegate, so tests wait on it before clicking.
    [[nodiscard]] QQuickItem *row(const QUuid &id) const { return session->item(u"row-"_qs + idText(id)); }
    // Searched only under the row, so another row's badge is never read.
    [[nodiscard]] QString badge(const QUuid &id) const { return text(session->item(u"statusBadge"_qs, row(id))); }
    [[nodiscard]] QString countBadge() const { return text(session->item(u"countBadge"_qs)); }
    // Reads the engine's own status, not the window's. An id no longer listed reads as failed.
    [[nodiscard]] DownloadStatus status(const QUuid &id) const
    {
        for (const DownloadItem &item : manager->items()) {
            if (item.id == id)
                return item.status;
        }
        return DownloadStatus::failed;
    }
    void typeText(const QString &typed) const
    {
        // Each character is sent as its Latin-1 key, so only text in that range types as written.
        for (const QChar character : typed)
            QTest::keyClick(session->window(), character.toLatin1());
    }
    // The address need not be served, since a paused item is not fetched. The badge check below
    // shows that such an item lands as Paused.
    QUuid addPaused(const QString &path)
    {
        return manager->add(server.url(path).toString(), std::nullopt, std::nullopt, false);
    }

    QTemporaryDir data;
    QTemporaryDir target;
    TestServer server;
    std::unique_ptr<OpenApplication> session;
    DownloadManager *manager = nullptr;
};

TEST_F(AppWindowTest, RowFollowsItsDownloadFromConnectingToCompletedAndItsButtonsReachTheEngine)
{
    // Long enough at the slow server's pace to be paused half-way on a fast machine.
    const QByteArray body = TestServer::patternBody(32 * 1024 * 1024);
    // 32 × 1024 × 1024 = 33,554,432 bytes, sent at the slow file's pace.
    ServedFile slow = EngineHarness::slowFile(body);
    server.serve(u"/files/archive.zip"_qs, slow);
    // Added first, so the later item sits above it in the list.
    addPaused(u"/files/older.bin"_qs);
    const QUuid id = addPaused(u"/files/archive.zip"_qs);

    ASSERT_TRUE(waitUntil([&] { return row(id) != nullptr; }));
    // A y below one row height means the row is the first one.
    EXPECT_LT(row(id)->y(), row(id)->height()) << "the newest download is listed first";
    EXPECT_EQ(badge(id), u"Paused"_qs);

    // Every status the row's badge shows, recorded as the engine reports each change.
    QStringList seen;
    QQuickItem *statusBadge = session->item(u"statusBadge"_qs, row(id));
    // The connection's context object. It ends the connection if the test leaves early, while the
    // explicit disconnect below stops it once the download completes.
    QObject guard;
    // Records the badge only when it differs from the last entry, so each status shows once per
    // run of equal texts.
    const auto record = [&] {
        const QString now = text(statusBadge);
        if (seen.isEmpty() || seen.constLast() != now)
            seen.append(now);
    };
    QMetaObject::Connection recording = QObject::connect(manager, &DownloadManager::itemChanged, &guard, record);

    // The first click starts the paused download, the second pauses it and the third resumes it.
    session->click(session->item(u"primaryButton"_qs, row(id)));
    ASSERT_TRUE(waitUntil([&] { return badge(id) == u"Downloading"_qs; }));
    QQuickItem *stage = session->item(u"stage"_qs, row(id));
    EXPECT_TRUE(text(stage).endsWith(u" connections"_qs)) << text(stage).toStdString();
    // The row's connections property must hold four entries and the view must have a visible
    // height before the cells count as drawn.
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *view = session->item(u"connectionsView"_qs, row(id));
        const auto connections = row(id)->property("connections").value<QList<ConnectionProgress>>();
        return view && view->isVisible() && view->height() > 0 && connections.size() == 4;
    })) << "the row draws one cell per connection";

    session->click(session->item(u"primaryButton"_qs, row(id)));
    ASSERT_TRUE(waitUntil([&] { return status(id) == DownloadStatus::paused; }));
    EXPECT_EQ(badge(id), u"Paused"_qs);

    session->click(session->item(u"primaryButton"_qs, row(id)));
    // Two minutes give the slow server time to send the whole body.
    ASSERT_TRUE(waitUntil([&] { return badge(id) == u"Completed"_qs; }, std::chrono::minutes(2)));
    QObject::disconnect(recording);
    // A superset allows other statuses in between. indexOf takes each status's first appearance,
    // so the order check compares first sightings.
    EXPECT_THAT(seen, testing::IsSupersetOf({u"Connecting"_qs, u"Downloading"_qs, u"Completed"_qs}));
    EXPECT_LT(seen.indexOf(u"Connecting"_qs), seen.indexOf(u"Downloading"_qs));
    EXPECT_EQ(EngineHarness::fileContents(target.filePath(u"archive.zip"_qs)), body);
}

TEST_F(AppWindowTest, FilterAndSearchNarrowTheListAndItsBadge)
{
    addPaused(u"/a/alpha-report.pdf"_qs);
    addPaused(u"/b/beta-video.mp4"_qs);
    addPaused(u"/c/Gamma-Notes.txt"_qs);
    // All three items are paused, so the paused filter later shows the same three.
    ASSERT_TRUE(waitUntil([&] { return countBadge() == u"3"_qs; }));

    session->click(session->item(u"filter-completed"_qs));
    ASSERT_TRUE(waitUntil([&] { return countBadge() == u"0"_qs; }));
    EXPECT_EQ(text(session->item(u"emptyTitle"_qs)), u"No completed files"_qs);
    EXPECT_EQ(text(session->item(u"headerTitle"_qs)), u"Completed"_qs);

    session->click(session->item(u"filter-paused"_qs));
    ASSERT_TRUE(waitUntil([&] { return countBadge() == u"3"_qs; }));

    QQuickItem *search = session->item(u"searchField"_qs);
    search->forceActiveFocus();
    // GAMMA matches Gamma-Notes.txt regardless of case. The extra x makes GAMMAx, which matches
    // none of the three.
    typeText(u"GAMMA"_qs);
    ASSERT_TRUE(waitUntil([&] { return countBadge() == u"1"_qs; }));
    typeText(u"x"_qs);
    ASSERT_TRUE(waitUntil([&] { return countBadge() == u"0"_qs; }));
    EXPECT_EQ(text(session->item(u"emptyTitle"_qs)), u"No matching downloads"_qs);
}

TEST_F(AppWindowTest, TheListScrollsAndOpensRowsFromTheKeyboard)
{
    QList<QUuid> ids;
    // Prepending keeps ids in list order: the newest item, shown on top, is ids.first().
    for (int index = 0; index < 60; ++index)
        ids.prepend(addPaused(u"/files/file-%1.bin"_qs.arg(index)));
    ASSERT_TRUE(waitUntil([&] { return countBadge() == u"60"_qs; }));
    QQuickWindow *window = session->window();
    QQuickItem *list = session->item(u"downloadList"_qs);
    const auto current = [&] { return list->property("currentIndex").toInt(); };
    const auto at = [&](const char *edge) { return list->property(edge).toBool(); };

    // Tab moves focus until the list has it. The 200-press cap keeps the loop from spinning if it
    // never does.
    for (int presses = 0; presses < 200 && !list->hasActiveFocus(); ++presses)
        QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_TRUE(list->hasActiveFocus());
    // The row marked is the top one in sight.
    ASSERT_EQ(current(), 0);
    QQuickItem *mark = session->item(u"focusMark"_qs, row(ids.first()));
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());

    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(current(), 1);
    const qreal top = list->property("contentY").toReal();
    QTest::keyClick(window, Qt::Key_PageDown);
    EXPECT_TRUE(waitUntil([&] { return list->property("contentY").toReal() > top; }));
    // End reaches index 59, the last of 60 rows, and the view's bottom edge.
    QTest::keyClick(window, Qt::Key_End);
    EXPECT_TRUE(waitUntil([&] { return current() == 59 && at("atYEnd"); }));
    QTest::keyClick(window, Qt::Key_PageUp);
    EXPECT_TRUE(waitUntil([&] { return current() < 59 && !at("atYEnd"); }));
    QTest::keyClick(window, Qt::Key_Home);
    EXPECT_TRUE(waitUntil([&] { return current() == 0 && at("atYBeginning"); }));

    QObject *dashboard = session->dashboard();
    // Space expands the current row, so the dashboard's expanded property holds that row's id
    // text. Return collapses it to empty.
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(dashboard->property("expanded").toString(), idText(ids.first()));
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(dashboard->property("expanded").toString(), QString());

    // A click on a row hands the list the keys from that row on.
    session->item(u"searchField"_qs)->forceActiveFocus();
    ASSERT_FALSE(list->hasActiveFocus());
    // Clicking the filename inside the third row makes it current, so Down then moves to index 3.
    session->click(session->item(u"filename"_qs, row(ids.at(2))));
    EXPECT_TRUE(list->hasActiveFocus());
    EXPECT_EQ(current(), 2);
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(current(), 3);
}

TEST_F(AppWindowTest, NothingIsDrawnWhileNothingChangesAfterASearchInAScrolledList)
{
    for (int index = 0; index < 200; ++index)
        addPaused(u"/files/report-%1.pdf"_qs.arg(index));
    ASSERT_TRUE(waitUntil([&] { return countBadge() == u"200"_qs; }));
    QQuickWindow *window = session->window();
    QQuickItem *list = session->item(u"downloadList"_qs);
    // Scrolls to the bottom first, so the search that follows shortens a list that was scrolled
    // far down.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QElapsedTimer sinceLastFrame;
    sinceLastFrame.start();
    // Every frame the window swaps restarts the timer. The list is the context object, so the
    // connection ends with the list.
    QObject::connect(window, &QQuickWindow::frameSwapped, list, [&] { sinceLastFrame.restart(); });
    // Quiet means 500 ms have passed without a frame.
    const auto quiet = [&] { return sinceLastFrame.elapsed() >= 500; };
    ASSERT_TRUE(waitUntil(quiet));

    session->item(u"searchField"_qs)->forceActiveFocus();
    typeText(u"report-1"_qs);
    // report-1 matches report-1, report-10 to report-19 and report-100 to report-199: 1 + 10 + 100
    // = 111.
    ASSERT_TRUE(waitUntil([&] { return countBadge() == u"111"_qs; }));
    // The field's blinking cursor is a change on screen: the focus moves to the list.
    list->forceActiveFocus();
    // What the edit started (the list's move to its new place, the scroll bar fading out)
    // ends within moments; after that the window stays still. The deadline is generous for a
    // loaded machine, yet far below the most of a minute that a mark sliding across the old
    // length of the list took.
    ASSERT_TRUE(waitUntil(quiet, std::chrono::seconds(20)));
    // Once quiet, one more second must pass without a single frame.
    QSignalSpy frames(window, &QQuickWindow::frameSwapped);
    QTest::qWait(1000);
    EXPECT_EQ(frames.size(), 0);
}

TEST_F(AppWindowTest, ContextMenuActsOnItsRow)
{
    const QUuid id = addPaused(u"/files/manual.pdf"_qs);
    ASSERT_TRUE(waitUntil([&] { return row(id) != nullptr; }));
    // A right click on a paused row opens its menu. It offers Resume but no Pause entry, so
    // menu-pause finds nothing.
    session->click(row(id), Qt::RightButton);
    QQuickItem *copy = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        copy = session->item(u"menu-copyLink"_qs);
        // Visible with a width means the menu has opened and been laid out, so the click lands on
        // the entry.
        return copy && copy->isVisible() && copy->width() > 0;
    }));
    EXPECT_EQ(text(copy), u"Copy Download Link"_qs);
    EXPECT_EQ(text(session->item(u"menu-resume"_qs)), u"Resume / Retry"_qs);
    EXPECT_EQ(text(session->item(u"menu-remove"_qs)), u"Remove Download"_qs);
    EXPECT_EQ(session->item(u"menu-pause"_qs), nullptr);
    session->click(copy);
    // The clipboard must hold the served address of the row's download.
    EXPECT_TRUE(waitUntil(
        [&] { return QGuiApplication::clipboard()->text() == server.url(u"/files/manual.pdf"_qs).toString(); }));
}

TEST_F(AppWindowTest, ShiftCtrlPPausesEverything)
{
    server.serve(u"/files/one.bin"_qs, EngineHarness::slowFile(TestServer::patternBody(24 * 1024 * 1024)));
    server.serve(u"/files/two.bin"_qs, EngineHarness::slowFile(TestServer::patternBody(24 * 1024 * 1024)));
    server.serve(u"/files/three.bin"_qs, EngineHarness::slowFile(TestServer::patternBody(24 * 1024 * 1024)));
    for (const char *name : {"one", "two", "three"})
        manager->add(server.url(u"/files/"_qs + QLatin1String(name) + u".bin"_qs).toString(), std::nullopt,
                     std::nullopt, true);
    // Three are started but only two run; the check below covers every item, including the one
    // that waits.
    ASSERT_TRUE(waitUntil([&] { return manager->activeCount() == 2; }));

    // The key press is sent only after the window is active, so the shortcut has a window to act
    // in.
    session->window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(session->window()));
    QTest::keyClick(session->window(), Qt::Key_P, Qt::ShiftModifier | Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(manager->items().cbegin(), manager->items().cend(),
                           [](const DownloadItem &item) { return item.status == DownloadStatus::paused; });
    }));
}

TEST_F(AppWindowTest, TheToolbarPauseButtonAndClearCompletedReachTheEngine)
{
    ServedFile small;
    small.body = "done";
    server.serve(u"/files/small.txt"_qs, small);
    server.serve(u"/files/slow.bin"_qs, EngineHarness::slowFile(TestServer::patternBody(24 * 1024 * 1024)));
    const QUuid done = manager->add(server.url(u"/files/small.txt"_qs).toString(), std::nullopt, std::nullopt, true);
    // The small file completes before the slow one is added. Clear Completed then has exactly one
    // item to remove.
    ASSERT_TRUE(waitUntil([&] { return status(done) == DownloadStatus::completed; }));
    const QUuid slow = manager->add(server.url(u"/files/slow.bin"_qs).toString(), std::nullopt, std::nullopt, true);
    QQuickItem *pause = session->item(u"pauseAllButton"_qs);
    // The toolbar's pause button is enabled only while something runs.
    ASSERT_TRUE(waitUntil([&] { return pause->isEnabled(); }));

    session->click(pause);
    ASSERT_TRUE(waitUntil([&] { return status(slow) == DownloadStatus::paused; }));
    // Once nothing runs, the button turns disabled again.
    EXPECT_TRUE(waitUntil([&] { return !pause->isEnabled(); }));

    QQuickItem *clear = session->item(u"clearCompleted"_qs);
    ASSERT_TRUE(clear->isVisible());
    session->click(clear);
    // Only the completed item is cleared, and its saved file stays on disk.
    ASSERT_TRUE(waitUntil([&] { return manager->items().size() == 1; }));
    EXPECT_EQ(manager->items().constFirst().id, slow);
    EXPECT_TRUE(QFile::exists(target.filePath(u"small.txt"_qs))) << "the saved file is kept";
    EXPECT_TRUE(waitUntil([&] { return !clear->isVisible(); }));
}

TEST_F(AppWindowTest, EscapeInTheSearchFieldClearsIt)
{
    addPaused(u"/files/manual.pdf"_qs);
    session->window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(session->window()));
    QQuickItem *field = session->item(u"searchField"_qs);
    // The click gives the field focus, so the typed zz goes there and matches nothing.
    session->click(field);
    typeText(u"zz"_qs);
    ASSERT_TRUE(waitUntil([&] { return countBadge() == u"0"_qs; }));

    // Escape empties both the field and the dashboard's search property.
    QTest::keyClick(session->window(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return countBadge() == u"1"_qs; }));
    EXPECT_EQ(text(field), QString());
    EXPECT_EQ(session->dashboard()->property("search").toString(), QString());
}

TEST_F(AppWindowTest, MenusNameTheirShortcutsAndTheirEntriesAct)
{
    struct Entry
    {
        QString menu;
        QString entry;
        QString shortcut;
    };
    // A default QString stands for an entry that shows no shortcut. The check maps a hidden
    // shortcut label to the same value.
    const Entry entries[] = {
        {u"&File"_qs, u"New Download…"_qs, u"Ctrl+N"_qs},
        {u"&File"_qs, u"Quit"_qs, u"Ctrl+Q"_qs},
        {u"&Edit"_qs, u"Preferences…"_qs, u"Ctrl+,"_qs},
        {u"&Downloads"_qs, u"Pause All"_qs, u"Shift+Ctrl+P"_qs},
        {u"&Downloads"_qs, u"Resume All"_qs, u"Shift+Ctrl+R"_qs},
        {u"&Downloads"_qs, u"Clear Completed"_qs, QString()},
        {u"&Help"_qs, u"Welcome to Orvella"_qs, QString()},
    };
    QQuickItem *bar = session->item(u"menuBar"_qs);
    // Menus open in the window's content item, so entries are searched from there and not under
    // the bar.
    QQuickItem *overlay = session->window()->contentItem();
    for (const Entry &entry : entries) {
        SCOPED_TRACE(entry.entry.toStdString());
        session->click(OpenApplication::itemWithText(bar, entry.menu));
        QQuickItem *item = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (item = OpenApplication::itemWithText(overlay, entry.entry)) != nullptr; }));
        // The shortcut label is looked up inside the entry's own item.
        const QQuickItem *shortcut = session->item(u"shortcut"_qs, item);
        ASSERT_NE(shortcut, nullptr);
        EXPECT_EQ(shortcut->isVisible() ? text(shortcut) : QString(), entry.shortcut);
        QTest::keyClick(session->window(), Qt::Key_Escape);
        // Waits until the menu is closed or its entry is gone, so the next title click opens a
        // fresh menu.
        ASSERT_TRUE(
            waitUntil([&] { return !item->isVisible() || !OpenApplication::itemWithText(overlay, entry.entry); }));
    }

    // The Downloads menu's entries reach the engine when clicked.
    const QUuid paused = addPaused(u"/files/manual.pdf"_qs);
    session->click(OpenApplication::itemWithText(bar, u"&Downloads"_qs));
    QQuickItem *resume = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (resume = OpenApplication::itemWithText(overlay, u"Resume All"_qs)) != nullptr; }));
    // Resume All must take the paused item out of paused.
    session->click(resume);
    EXPECT_TRUE(waitUntil([&] { return status(paused) != DownloadStatus::paused; }));
}

TEST_F(AppWindowTest, AfterEscapeOneClickOnAnotherTitleOpensItsMenu)
{
    QQuickWindow *window = session->window();
    QQuickItem *bar = session->item(u"menuBar"_qs);
    QQuickItem *file = OpenApplication::itemWithText(bar, u"&File"_qs);
    QQuickItem *help = OpenApplication::itemWithText(bar, u"&Help"_qs);
    ASSERT_TRUE(file && help);
    // A desktop turns hover effects on; the offscreen platform leaves them off.
    for (QQuickItem *title : {file, help})
        title->setProperty("hoverEnabled", true);
    const auto menuOf = [](QQuickItem *title) { return title->property("menu").value<QObject *>(); };
    const auto opened = [&](QQuickItem *title) { return menuOf(title)->property("opened").toBool(); };
    const auto pointAt = [&](QQuickItem *title) {
        QTest::mouseMove(window, title->mapToScene(QPointF(title->width() / 2, title->height() / 2)).toPoint());
    };

    // A person's pointer stays on the title while Escape closes its menu, then moves on.
    pointAt(file);
    session->click(file);
    ASSERT_TRUE(waitUntil([&] { return opened(file); }));
    session->pressInWindow(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !menuOf(file)->property("visible").toBool(); }));
    pointAt(help);
    session->click(help);
    EXPECT_TRUE(waitUntil([&] { return opened(help); }));
    EXPECT_FALSE(opened(file));
}

TEST_F(AppWindowTest, EveryMenuEntryDoesWhatItSaysWhenClicked)
{
    // The opener keeps the addresses it is given. The support case checks that it holds exactly
    // the support address.
    const RecordingOpener opener;
    server.serve(u"/files/slow.bin"_qs, EngineHarness::slowFile(TestServer::patternBody(24 * 1024 * 1024)));
    ServedFile small;
    small.body = "done";
    server.serve(u"/files/done.txt"_qs, small);
    const QUuid completed =
        manager->add(server.url(u"/files/done.txt"_qs).toString(), std::nullopt, std::nullopt, true);
    ASSERT_TRUE(waitUntil([&] { return status(completed) == DownloadStatus::completed; }));
    const QUuid running = manager->add(server.url(u"/files/slow.bin"_qs).toString(), std::nullopt, std::nullopt, true);
    // The slow file runs, so Pause All has something to pause.
    ASSERT_TRUE(waitUntil([&] { return manager->activeCount() == 1; }));

    QObject *dashboard = session->dashboard();
    const auto settingsWindow = [&] { return qobject_cast<QWindow *>(session->find(u"preferencesWindow"_qs)); };
    const auto listed = [&](const QUuid &id) {
        const QList<DownloadItem> items = manager->items();
        return std::any_of(items.begin(), items.end(), [&](const DownloadItem &item) { return item.id == id; });
    };
    struct Case
    {
        QString menu;
        QString entry;
        std::function<bool()> done;
        std::function<void()> undo;
    };
    // Each case names a menu, an entry, a condition that shows the entry acted, and an optional
    // undo that closes what opened.
    const Case cases[] = {
        {u"&File"_qs, u"New Download…"_qs, [&] { return session->isShown(u"linkField"_qs); },
         [&] { dashboard->setProperty("showingAdd", false); }},
        {u"&Edit"_qs, u"Preferences…"_qs, [&] { return settingsWindow() && settingsWindow()->isVisible(); },
         [&] { settingsWindow()->close(); }},
        {u"&Downloads"_qs, u"Pause All"_qs, [&] { return status(running) == DownloadStatus::paused; }, nullptr},
        {u"&Downloads"_qs, u"Clear Completed"_qs, [&] { return !listed(completed) && listed(running); }, nullptr},
        {u"&Help"_qs, u"Welcome to Orvella"_qs, [&] { return session->isShown(u"continueButton"_qs); },
         [&] { session->shell().setShowWelcome(false); }},
        {u"&Help"_qs, u"Orvella Support"_qs,
         [&] { return opener.addresses() == QStringList{u"https://orvella.app/support"_qs}; }, nullptr},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.entry.toStdString());
        ASSERT_TRUE(session->chooseFromMenu(testCase.menu, testCase.entry));
        EXPECT_TRUE(waitUntil(testCase.done));
        // What opened is closed again, so the next menu is clicked in the window alone.
        if (testCase.undo) {
            testCase.undo();
            // The undo is confirmed by the condition turning false before the next menu is
            // clicked.
            ASSERT_TRUE(waitUntil([&] { return !testCase.done(); }));
        }
    }
    // No case may leave an alert behind.
    EXPECT_EQ(manager->alertMessage(), std::nullopt) << "the opener reported success";
}

TEST_F(AppWindowTest, CtrlNTheToolbarAndTheEmptyLibraryAllAskForTheNewDownloadSheet)
{
    QObject *dashboard = session->dashboard();
    // Each request opens the sheet; it is gone before the next one.
    const auto reset = [&] {
        dashboard->setProperty("showingAdd", false);
        EXPECT_TRUE(waitUntil([&] { return !session->window()->findChild<QObject *>(u"addDownloadSheet"_qs); }));
    };
    const auto asked = [&] { return dashboard->property("showingAdd").toBool(); };

    session->window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(session->window()));
    // Ctrl+N is sent only once the window is active, as with the other shortcuts.
    QTest::keyClick(session->window(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil(asked));
    reset();
    session->click(session->item(u"newDownloadButton"_qs));
    EXPECT_TRUE(waitUntil(asked));
    reset();
    session->click(session->item(u"addDownloadButton"_qs));
    EXPECT_TRUE(waitUntil(asked));
}

TEST_F(AppWindowTest, EveryContextMenuEntryActsOnItsRow)
{
    server.serve(u"/files/slow.bin"_qs, EngineHarness::slowFile(TestServer::patternBody(24 * 1024 * 1024)));
    ServedFile small;
    small.body = "done";
    server.serve(u"/files/moved.txt"_qs, small);
    const QUuid moved = manager->add(server.url(u"/files/moved.txt"_qs).toString(), std::nullopt, std::nullopt, true);
    ASSERT_TRUE(waitUntil([&] { return status(moved) == DownloadStatus::completed; }));
    // The completed file is deleted on disk, so Show in Folder on its row must fail with the alert
    // checked below.
    ASSERT_TRUE(QFile::remove(target.filePath(u"moved.txt"_qs)));
    const QUuid running = manager->add(server.url(u"/files/slow.bin"_qs).toString(), std::nullopt, std::nullopt, true);
    const QUuid paused = addPaused(u"/files/later.bin"_qs);
    ASSERT_TRUE(waitUntil([&] { return manager->activeCount() == 1; }));

    struct Case
    {
        QUuid row;
        QString entry;
        QString title;
        std::function<bool()> done;
    };
    // Each case names a row, the suffix of the entry's object name, the title the entry shows and
    // a condition that shows it acted.
    const Case cases[] = {
        {running, u"pause"_qs, u"Pause"_qs, [&] { return status(running) == DownloadStatus::paused; }},
        {paused, u"resume"_qs, u"Resume / Retry"_qs, [&] { return status(paused) != DownloadStatus::paused; }},
        {moved, u"reveal"_qs, u"Show in Folder"_qs,
         [&] {
             return manager->alertMessage()
                 == u"This file is no longer in its saved location. It may have been moved or deleted."_qs;
         }},
        {moved, u"remove"_qs, u"Remove from History"_qs,
         [&] {
             return std::none_of(manager->items().cbegin(), manager->items().cend(),
                                 [&](const DownloadItem &item) { return item.id == moved; });
         }},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.title.toStdString());
        ASSERT_TRUE(waitUntil([&] { return row(testCase.row) != nullptr; }));
        session->click(session->item(u"filename"_qs, row(testCase.row)), Qt::RightButton);
        QQuickItem *entry = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // Each row has its own menu: the entry is looked up in the one that opened.
            entry = session->item(u"menu-"_qs + testCase.entry, session->find(u"contextMenu"_qs, row(testCase.row)));
            return entry && entry->isVisible() && entry->width() > 0;
        }));
        EXPECT_EQ(text(entry), testCase.title);
        // A QPointer reads null if the menu is destroyed when the row's entries change. A
        // destroyed menu counts as closed.
        const QPointer<QObject> menu = session->find(u"contextMenu"_qs, row(testCase.row));
        session->click(entry);
        EXPECT_TRUE(waitUntil(testCase.done));
        // Also when the choice changes the entries, as pausing and resuming do.
        EXPECT_TRUE(waitUntil([&] { return !menu || !menu->property("opened").toBool(); }))
            << "the menu stays open after its entry acted";
        // Clears the alert that the reveal case raised, so no alert is left for the cases after
        // it.
        manager->setAlertMessage(std::nullopt);
    }
}

TEST_F(AppWindowTest, TheDetailsButtonOpensOnePaneAtATimeWhoseButtonsCopyTheLinkAndRemove)
{
    const QUuid first = addPaused(u"/files/first.bin"_qs);
    const QUuid second = addPaused(u"/files/second.bin"_qs);
    // Both rows must exist, because one pane closes when the other opens.
    ASSERT_TRUE(waitUntil([&] { return row(first) && row(second); }));
    QObject *dashboard = session->dashboard();
    const auto pane = [&](const QUuid &id) {
        QQuickItem *found = session->item(u"detailsPane"_qs, row(id));
        return found && found->isVisible() && found->height() > 0;
    };
    const auto detailsButton = [&](const QUuid &id) { return session->item(u"detailsButton"_qs, row(id)); };

    EXPECT_EQ(detailsButton(first)->property("title").toString(), u"Show details"_qs);
    session->click(detailsButton(first));
    ASSERT_TRUE(waitUntil([&] { return pane(first); }));
    EXPECT_EQ(dashboard->property("expanded").toString(), idText(first));
    EXPECT_EQ(detailsButton(first)->property("title").toString(), u"Hide details"_qs);

    session->click(detailsButton(second));
    // Opening the second pane closes the first, so only one pane shows at a time.
    ASSERT_TRUE(waitUntil([&] { return pane(second) && !pane(first); }));

    // The newest row's pane, at the top of the list, has its buttons in sight.
    session->click(session->item(u"copyLinkButton"_qs, row(second)));
    EXPECT_TRUE(waitUntil(
        [&] { return QGuiApplication::clipboard()->text() == server.url(u"/files/second.bin"_qs).toString(); }));
    QQuickItem *remove = session->item(u"removeButton"_qs, row(second));
    EXPECT_EQ(text(remove), u"Remove download"_qs);
    session->click(remove);
    // The pane's remove button removes the second item, and only the first stays listed.
    ASSERT_TRUE(waitUntil([&] { return manager->items().size() == 1; }));
    EXPECT_EQ(manager->items().constFirst().id, first);

    session->click(detailsButton(first));
    ASSERT_TRUE(waitUntil([&] { return pane(first); }));
    // A second click on the same details button closes its pane and empties expanded.
    session->click(detailsButton(first));
    EXPECT_TRUE(waitUntil([&] { return !pane(first); }));
    EXPECT_EQ(dashboard->property("expanded").toString(), QString());
}

TEST_F(AppWindowTest, TheSearchFieldsClearButtonEmptiesIt)
{
    addPaused(u"/files/manual.pdf"_qs);
    // The clear button is hidden while the field is empty and appears once text is typed.
    EXPECT_FALSE(session->item(u"clearSearch"_qs)->isVisible());
    session->click(session->item(u"searchField"_qs));
    typeText(u"zz"_qs);
    ASSERT_TRUE(waitUntil([&] { return countBadge() == u"0"_qs; }));
    QQuickItem *clear = session->item(u"clearSearch"_qs);
    ASSERT_TRUE(clear->isVisible());
    session->click(clear);
    EXPECT_TRUE(waitUntil([&] { return countBadge() == u"1"_qs; }));
    EXPECT_EQ(text(session->item(u"searchField"_qs)), QString());
    EXPECT_FALSE(clear->isVisible());
}

TEST_F(AppWindowTest, TheSettingsLinkOpensTheSettingsWindow)
{
    const auto settingsShown = [&] {
        // The settings window is found among the main window's children by its object name.
        const auto *settings = session->window()->findChild<QQuickWindow *>(u"preferencesWindow"_qs);
        return settings && settings->isVisible();
    };
    ASSERT_FALSE(settingsShown());
    session->click(session->item(u"settingsLink"_qs));
    EXPECT_TRUE(waitUntil(settingsShown));
}

TEST(AppWindowFilters, EverySidebarFilterShowsItsTitleAndTheItemsItIncludes)
{
    LibraryFixture fixture;
    fixture.writeSnapshot();
    OpenApplication session(fixture.dataPath(), OpenApplication::Welcome::done);
    DownloadManager *manager = session.state().manager();
    // The live downloads keep moving through statuses while the filters are checked.
    fixture.addLiveDownloads(*manager);
    struct Case
    {
        QString key;
        QString title;
        std::function<bool(DownloadStatus)> includes;
    };
    const Case cases[] = {
        {u"active"_qs, u"Downloading"_qs, [](DownloadStatus status) { return status.isActive(); }},
        {u"queued"_qs, u"Queued"_qs, [](DownloadStatus status) { return status == DownloadStatus::queued; }},
        {u"completed"_qs, u"Completed"_qs, [](DownloadStatus status) { return status == DownloadStatus::completed; }},
        {u"paused"_qs, u"Paused"_qs, [](DownloadStatus status) { return status == DownloadStatus::paused; }},
        {u"failed"_qs, u"Failed"_qs, [](DownloadStatus status) { return status == DownloadStatus::failed; }},
        {u"all"_qs, u"All downloads"_qs, [](DownloadStatus) { return true; }},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.key.toStdString());
        session.click(session.item(u"filter-"_qs + testCase.key));
        EXPECT_TRUE(waitUntil([&] { return text(session.item(u"headerTitle"_qs)) == testCase.title; }));
        // The live downloads move on while this runs: the badge is compared with the engine's
        // list as it stands.
        EXPECT_TRUE(waitUntil([&] {
            const auto shown = std::count_if(manager->items().cbegin(), manager->items().cend(),
                                             [&](const DownloadItem &item) { return testCase.includes(item.status); });
            // shown > 0 makes each filter prove itself on at least one item. The badge must equal
            // the engine's count of the statuses the filter includes.
            return shown > 0 && text(session.item(u"countBadge"_qs)) == QString::number(shown);
        }));
    }
}

TEST_F(AppWindowTest, AlertShowsTheEngineTextAndOkClearsIt)
{
    manager->setAlertMessage(u"Could not save download history. Disk full"_qs);
    QQuickItem *ok = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        ok = session->item(u"alertOk"_qs);
        return ok && ok->isVisible() && ok->width() > 0;
    }));
    // OK clears the engine's alert, not only the window's.
    session->click(ok);
    ASSERT_TRUE(waitUntil([&] { return !manager->alertMessage().has_value(); }));

    manager->setAlertMessage(u"Second text"_qs);
    // The same OK item is checked again, so the second text shows the alert through the item the
    // test already holds.
    ASSERT_TRUE(waitUntil([&] { return ok->isVisible(); })) << "a later text shows the alert again";
}

TEST_F(AppWindowTest, AFolderOrPageTheDesktopCannotOpenIsToldInTheAlert)
{
    // The opener refuses every address, so each opening ends in the failure alert.
    const RecordingOpener opener(RecordingOpener::Answer::refuses);
    const auto alertReads = [&](const QString &expected) {
        return waitUntil([&] {
            QQuickItem *shown = session->item(u"alertText"_qs);
            return shown && shown->isVisible() && text(shown) == expected;
        });
    };
    const auto dismissAlert = [&] {
        session->click(session->item(u"alertOk"_qs));
        return waitUntil([&] { return !manager->alertMessage().has_value(); });
    };

    ServedFile file;
    file.body = TestServer::patternBody(1000);
    server.serve(u"/files/report.pdf"_qs, file);
    const QUuid id = manager->add(server.url(u"/files/report.pdf"_qs).toString(), std::nullopt, std::nullopt, true);
    ASSERT_TRUE(waitUntil([&] { return badge(id) == u"Completed"_qs; }));
    // The folder's text is built from its local path in the form the check below spells out.
    const QString folderText = DesktopOpener::failureText(QUrl::fromLocalFile(target.path()));
    EXPECT_EQ(folderText,
              u"Could not open the folder “"_qs + target.path()
                  + u"”. This computer has no program set up to open folders."_qs);

    // On a completed row the primary button shows the file in its folder, as the expected failure
    // text shows.
    session->click(session->item(u"primaryButton"_qs, row(id)));
    ASSERT_TRUE(alertReads(folderText)) << "Show in Folder";
    ASSERT_TRUE(dismissAlert());

    session->click(session->item(u"saveLocation"_qs));
    // The sidebar opens the folder URL with a trailing slash, and its failure text is built from
    // that URL.
    ASSERT_TRUE(alertReads(DesktopOpener::failureText(QUrl::fromLocalFile(target.path() + u'/'))))
        << "the sidebar's download folder";
    ASSERT_TRUE(dismissAlert());

    // What the Help menu's "Orvella Support" and every "Help & support" link call.
    session->shell().openSupport();
    ASSERT_TRUE(alertReads(
        u"Could not open https://orvella.app/support. This computer has no web browser set up to open it."_qs));
    ASSERT_TRUE(dismissAlert());

    // Three openings were tried: the row's folder, the sidebar's folder and the support page.
    EXPECT_EQ(opener.addresses().size(), 3) << "every opening went to the desktop's opener";
}

TEST(AppStartFailure, VersionTwoSnapshotShowsTheFailureScreenAndIsLeftAlone)
{
    QTemporaryDir data;
    LibraryFixture::writeFutureSnapshot(data.path());
    const QByteArray before = EngineHarness::fileContents(data.filePath(u"state.json"_qs));
    {
        OpenApplication session(data.path(), OpenApplication::Welcome::done);
        // With a snapshot it cannot read, the program has no manager and no dashboard, only the
        // failure screen.
        EXPECT_EQ(session.state().manager(), nullptr);
        EXPECT_EQ(session.dashboard(), nullptr);
        const QString description = session.state().startupError();
        EXPECT_FALSE(description.isEmpty());
        EXPECT_EQ(text(session.item(u"failureDescription"_qs)),
                  u"Your saved data has been preserved. "_qs + description);
        EXPECT_EQ(text(session.item(u"failureTitle"_qs)), u"Orvella could not start"_qs);
    }
    EXPECT_EQ(EngineHarness::fileContents(data.filePath(u"state.json"_qs)), before);
}

TEST(AppStartFailure, OpenDataFolderTellsOnTheScreenWhenTheDesktopCannotOpenIt)
{
    QTemporaryDir data;
    LibraryFixture::writeFutureSnapshot(data.path());
    const RecordingOpener opener(RecordingOpener::Answer::refuses);
    OpenApplication session(data.path(), OpenApplication::Welcome::done);
    QQuickItem *failure = session.item(u"openFailure"_qs);
    ASSERT_NE(failure, nullptr);
    // The message stays hidden until an opening fails.
    EXPECT_FALSE(failure->isVisible());

    session.click(session.item(u"openDataFolder"_qs));
    ASSERT_TRUE(waitUntil([&] { return failure->isVisible(); }));
    // The data folder opened here is DownloadManager::defaultRoot(), and its failure text is the
    // one shown.
    EXPECT_EQ(text(failure), DesktopOpener::failureText(DownloadManager::defaultRoot()));
    EXPECT_EQ(opener.addresses().size(), 1);
}

} // namespace

TEST_F(AppWindowTest, HandedLinksFillTheSheetUntilTheUserTypesThenWaitForTheNextSheet)
{
    const auto field = [&] { return text(session->item(u"linkField"_qs)); };
    const QString first = server.url(u"/first.bin"_qs).toString();
    const QString second = server.url(u"/second.bin"_qs).toString();
    const QString third = server.url(u"/third.bin"_qs).toString();
    session->window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(session->window()));

    // The window is active and no sheet is open, so the first handed link opens the sheet with the
    // link in its field.
    session->shell().handLinks({first});
    EXPECT_TRUE(waitUntil([&] { return field() == first; })) << field().toStdString();
    // Untouched by the user, the field takes the next link in place of the first.
    session->shell().handLinks({second});
    EXPECT_TRUE(waitUntil([&] { return field() == second; })) << field().toStdString();
    // The link was taken by the sheet, so none are left waiting.
    EXPECT_FALSE(session->shell().hasHandedLinks());

    // Once the user typed there, a link waits for the sheet to close, and opens the next one.
    ASSERT_TRUE(waitUntil([&] { return session->item(u"linkField"_qs)->hasActiveFocus(); }));
    typeText(u"x"_qs);
    const QString typed = field();
    // The x lands after the handed link, making the text one character longer.
    ASSERT_EQ(typed.size(), second.size() + 1) << typed.toStdString();
    // The sheet answers the shell's signal at once, while handLinks runs.
    session->shell().handLinks({third});
    // After the user typed, the field keeps their text and the third link waits.
    EXPECT_EQ(field(), typed);
    EXPECT_TRUE(session->shell().hasHandedLinks());
    // Escape closes the sheet. The waiting link then opens the next sheet with itself in the
    // field, and none are left waiting.
    QTest::keyClick(session->window(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return field() == third; })) << field().toStdString();
    EXPECT_FALSE(session->shell().hasHandedLinks());
}
