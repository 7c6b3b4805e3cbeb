// The window with three downloads as a screen reader meets it on the desktop's accessibility bus.
#include "AccessibleTree.h"
#include "OpenApplication.h"
#include "TestServer.h"
#include "WaitUntil.h"

#include "engine/DownloadManager.h"
#include "files/DownloadRepository.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gmock/gmock.h>

#include <iostream>

using namespace Qt::StringLiterals;

namespace {

// A fixed id lets the details test expand exactly this row by its id.
const QUuid pausedId = QUuid::fromString(u"6A0C7E1B-3E55-4C57-9E0B-0A5D2C1A0001"_s);

/// A library of three: a download running from the test server at a slow pace, a paused one
/// a quarter done and a completed one.
class AccessibleTreeTest : public testing::Test
{
protected:
    // The library is saved into the data folder before the application opens on it, so the paused
    // and completed items are loaded at start and the running download is added afterwards.
    AccessibleTreeTest()
    {
        DownloadItem paused = DownloadItem::create(QUrl(u"https://releases.example.com/ubuntu-24.04.iso"_s),
                                                   u"ubuntu-24.04.iso"_s, target(), false);
        paused.id = pausedId;
        paused.status = DownloadStatus::paused;
        paused.totalBytes = 80'000'000;
        // 20,000,000 of 80,000,000 bytes is the quarter already done.
        paused.downloadedBytes = 20'000'000;
        DownloadItem report =
            DownloadItem::create(QUrl(u"https://cdn.example.com/report.pdf"_s), u"report.pdf"_s, target(), false);
        report.status = DownloadStatus::completed;
        report.totalBytes = report.downloadedBytes = 2'480'000;
        const DownloadRepository repository(QUrl::fromLocalFile(m_data.path() + u'/'));
        // The 3 and 4 saved here match what the settings test later reads as the stepper's value
        // and the picker's description.
        repository.save({target(), 3, 4}, {paused, report});

        ServedFile archive;
        // 16,384-byte chunks every 50 ms come to about 327,680 bytes a second, so 64,000,000 bytes
        // take about 195 s and the download keeps running through each test.
        archive.body = TestServer::patternBody(64'000'000);
        archive.chunkSize = 16 * 1024;
        archive.chunkDelay = std::chrono::milliseconds(50);
        m_server.serve(u"/big-archive.zip"_s, archive);

        // The application opens without the welcome sheet, so the list is in view; the sheets test
        // turns the welcome on by itself.
        m_session = std::make_unique<OpenApplication>(m_data.path(), OpenApplication::Welcome::done);
        m_session->engine().add(m_server.url(u"/big-archive.zip"_s).toString(), std::nullopt, target(), true);
        m_session->window()->requestActivate();
    }

    [[nodiscard]] QUrl target() const { return QUrl::fromLocalFile(m_target.path() + u'/'); }

    /// The tree once `ready` holds for it, read again until it does.
    AccessibleNode treeWhen(const std::function<bool(const AccessibleNode &)> &ready)
    {
        AccessibleNode tree;
        QString error;
        // Each poll reads a fresh tree, and the last one read is returned even when ready never
        // held, so the failure message carries both the error and a dump of what was seen.
        const bool read = waitUntil([&] {
            tree = readAccessibleTree(&error);
            return ready(tree);
        });
        EXPECT_TRUE(read) << error.toStdString() << tree.dump().toStdString();
        return tree;
    }

    QTemporaryDir m_data;
    QTemporaryDir m_target;
    TestServer m_server;
    std::unique_ptr<OpenApplication> m_session;
};

QString idText(const QUuid &id)
{
    // Braces are stripped and letters upper-cased, the form that the dashboard's expanded property
    // is given below.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

bool hasList(const AccessibleNode &tree)
{
    const AccessibleNode *list = tree.find(u"list"_s, u"Downloads"_s);
    // All list items under the named list are counted, shown or not, and the test needs exactly
    // three.
    return list && list->findAll([](const AccessibleNode &node) { return node.role == u"list item"; }).size() == 3;
}

QList<const AccessibleNode *> shownRows(const AccessibleNode &list)
{
    // Only shown rows are kept, in depth-first order, which the tests take as the visual order.
    return list.findAll([](const AccessibleNode &node) { return node.showing() && node.role == u"list item"; });
}

TEST_F(AccessibleTreeTest, TheListNamesEachRowInVisualOrderAndEveryButtonAndBarReads)
{
    // The running download reads its time left once its speed is known.
    const QRegularExpression running(
        u"^big-archive\\.zip, Downloading, (\\d+) percent, [\\d.]+ [KMG]B/s, (\\d+h )?\\d+m \\d+s left$"_s);
    // Polling goes on until the first shown row matches the running pattern, that is, until its
    // speed and time left are known.
    const AccessibleNode tree = treeWhen([&](const AccessibleNode &node) {
        if (!hasList(node))
            return false;
        // hasList has just found this list, so dereferencing the result of find is safe here.
        const QList<const AccessibleNode *> rows = shownRows(*node.find(u"list"_s, u"Downloads"_s));
        return !rows.isEmpty() && running.match(rows.first()->name).hasMatch();
    });
    // What a screen reader meets in the window, for the record.
    std::cout << tree.dump().toStdString() << std::flush;
    const AccessibleNode *list = tree.find(u"list"_s, u"Downloads"_s);
    ASSERT_NE(list, nullptr);

    const QList<const AccessibleNode *> rows = shownRows(*list);
    ASSERT_EQ(rows.size(), 3);
    // Rows come in the order running, paused, completed.
    EXPECT_TRUE(running.match(rows.at(0)->name).hasMatch()) << rows.at(0)->name.toStdString();
    EXPECT_EQ(rows.at(1)->name, u"ubuntu-24.04.iso, Paused"_s);
    EXPECT_EQ(rows.at(2)->name, u"report.pdf, Completed"_s);

    // Each unfinished row's bar reads its percent through the value interface, as its text says.
    for (const AccessibleNode *row : rows.first(2)) {
        const AccessibleNode *bar = row->find(u"progress bar"_s, u"Download progress"_s);
        ASSERT_NE(bar, nullptr) << row->name.toStdString();
        ASSERT_TRUE(bar->value.has_value()) << row->name.toStdString();
        EXPECT_EQ(bar->value->minimum, 0);
        EXPECT_EQ(bar->value->maximum, 100);
        // With 20,000,000 of 80,000,000 bytes, the paused row would hold 25 and its description
        // would read "25 percent".
        EXPECT_EQ(bar->description, QString::number(bar->value->current) + u" percent"_s);
    }
    EXPECT_EQ(rows.at(2)->find(u"progress bar"_s), nullptr) << "a completed row has no bar";

    // Each shown push button must carry a name a reader can speak.
    const QList<const AccessibleNode *> unnamed = tree.findAll([](const AccessibleNode &node) {
        return node.showing() && node.role == u"push button" && node.name.isEmpty();
    });
    EXPECT_TRUE(unnamed.isEmpty()) << tree.dump().toStdString();
    // Qt 6.4 gives the menu bar's titles the role of the bar itself, whatever the role asked for.
    for (const QString &title : {u"File"_s, u"Edit"_s, u"Downloads"_s, u"Help"_s})
        EXPECT_NE(tree.find(u"menu bar"_s, title), nullptr) << title.toStdString();
}

TEST_F(AccessibleTreeTest, TheDetailsPaneReadsEachValueWithItsCaption)
{
    // Expanding the paused row by its id opens its details pane.
    m_session->dashboard()->setProperty("expanded", idText(pausedId));
    const AccessibleNode tree = treeWhen([](const AccessibleNode &node) { return node.find(u"label"_s, u"Source"_s); });
    const auto value = [&](const QString &caption) {
        const AccessibleNode *node = tree.find(u"label"_s, caption);
        // A missing label or text gives an empty string, so the expectations fail instead of
        // dereferencing null.
        return node && node->text ? *node->text : QString();
    };
    EXPECT_EQ(value(u"Source"_s), u"https://releases.example.com/ubuntu-24.04.iso"_s);
    // The save path is the target folder joined with the file name.
    EXPECT_EQ(value(u"Save to"_s), m_target.path() + u"/ubuntu-24.04.iso"_s);
    EXPECT_FALSE(value(u"Added"_s).isEmpty());
    EXPECT_NE(tree.find(u"push button"_s, u"Copy link"_s), nullptr);
    EXPECT_NE(tree.find(u"push button"_s, u"Remove download"_s), nullptr);
}

TEST_F(AccessibleTreeTest, FocusOnTheListIsOnItsCurrentRow)
{
    QQuickItem *list = m_session->item(u"downloadList"_s);
    ASSERT_NE(list, nullptr);
    list->forceActiveFocus(Qt::TabFocusReason);
    // The list reports the focus too, as the scope that holds it; the row is where it is.
    const auto focused = [](const AccessibleNode &tree) {
        const QList<const AccessibleNode *> found =
            tree.findAll([](const AccessibleNode &node) { return node.has(u"focused"_s); });
        // Both the list and its row report focus, and the row comes later in depth-first order, so
        // the last node found is the row.
        return found.isEmpty() ? nullptr : found.last();
    };
    const AccessibleNode tree = treeWhen([&](const AccessibleNode &node) { return focused(node) != nullptr; });
    ASSERT_NE(focused(tree), nullptr);
    EXPECT_EQ(focused(tree)->role, u"list item");
    EXPECT_TRUE(focused(tree)->has(u"selected"_s)) << "the current row";
    EXPECT_FALSE(focused(tree)->name.isEmpty());
}

TEST_F(AccessibleTreeTest, SheetsAreNamedDialogs)
{
    ASSERT_TRUE(m_session->openNewDownloadSheet());
    AccessibleNode tree =
        treeWhen([](const AccessibleNode &node) { return node.find(u"dialog"_s, u"New download"_s) != nullptr; });
    const AccessibleNode *sheet = tree.find(u"dialog"_s, u"New download"_s);
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(sheet->find(u"push button"_s, u"Cancel"_s), nullptr);
    EXPECT_NE(sheet->find(u"push button"_s, u"Paste"_s), nullptr);
    // Escape closes the sheet before the welcome dialog is asked for.
    m_session->pressInWindow(Qt::Key_Escape);

    m_session->shell().setShowWelcome(true);
    tree =
        treeWhen([](const AccessibleNode &node) { return node.find(u"dialog"_s, u"Welcome to Orvella"_s) != nullptr; });
    const AccessibleNode *welcome = tree.find(u"dialog"_s, u"Welcome to Orvella"_s);
    ASSERT_NE(welcome, nullptr);
    // Qt 6.4 gives every control its own role over the one asked for: the link reads as a button.
    const AccessibleNode *support = welcome->find(u"push button"_s, u"Help & support"_s);
    ASSERT_NE(support, nullptr);
    EXPECT_TRUE(support->has(u"focusable"_s));
    // The button must offer at least one action a reader can invoke.
    EXPECT_FALSE(support->actions.isEmpty());
}

TEST_F(AccessibleTreeTest, MenusAreNamedWithoutTheirMnemonicMarker)
{
    QQuickItem *bar = m_session->item(u"menuBar"_s);
    ASSERT_NE(bar, nullptr);
    // The menu is opened by clicking its title in the bar.
    ASSERT_TRUE(m_session->click(OpenApplication::itemWithText(bar, u"Downloads"_s)));
    const AccessibleNode tree =
        treeWhen([](const AccessibleNode &node) { return node.find(u"popup menu"_s, u"Downloads"_s) != nullptr; });
    const AccessibleNode *menu = tree.find(u"popup menu"_s, u"Downloads"_s);
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->find(u"menu item"_s, u"Pause All"_s), nullptr);
    // Escape closes the open menu before the test ends.
    m_session->pressInWindow(Qt::Key_Escape);
}

TEST_F(AccessibleTreeTest, SettingsReadsItsPickerStepperAndLink)
{
    m_session->shell().requestSettings();
    const AccessibleNode tree =
        treeWhen([](const AccessibleNode &node) { return node.find(u"spin button"_s, u"Simultaneous downloads"_s); });
    // Searching inside the Settings frame makes sure the controls belong to that window and not to
    // the main one.
    const AccessibleNode *settings = tree.find(u"frame"_s, u"Settings"_s);
    ASSERT_NE(settings, nullptr);
    const AccessibleNode *stepper = settings->find(u"spin button"_s, u"Simultaneous downloads"_s);
    ASSERT_NE(stepper, nullptr);
    ASSERT_TRUE(stepper->value.has_value());
    // The current value 3 comes from the saved library; the range is 1 to 6.
    EXPECT_EQ(stepper->value->current, 3);
    EXPECT_EQ(stepper->value->minimum, 1);
    EXPECT_EQ(stepper->value->maximum, 6);
    const AccessibleNode *picker = settings->find(u"combo box"_s, u"Connections per download"_s);
    ASSERT_NE(picker, nullptr);
    // The combo box reports its chosen option, 4, as its description.
    EXPECT_EQ(picker->description, u"4"_s);
    EXPECT_NE(settings->find(u"push button"_s, u"Help & support"_s), nullptr);
}

} // namespace
