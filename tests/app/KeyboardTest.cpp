// The window driven from the keyboard alone, with the keys a Linux desktop user expects.
#include "OpenApplication.h"
#include "VisibleItemsModel.h"
#include "WaitUntil.h"

#include "engine/DownloadManager.h"

#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>

using namespace Qt::StringLiterals;

namespace {

class KeyboardTest : public testing::Test
{
protected:
    // The members `data` and `target` are declared before `session`, so both temporary folders
    // exist before the application opens. They are destroyed only after `session` is gone, because
    // members are destroyed in reverse order. Each test gets fresh folders and shares no state
    // with the others.
    KeyboardTest()
    {
        session = std::make_unique<OpenApplication>(data.path(), OpenApplication::Welcome::done);
        session->setDownloadFolder(target.path());
    }

    // Sends one press and release of `key` to the application window, with no modifier unless one
    // is given.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(session->window(), key, modifiers);
    }
    // Whatever item currently holds keyboard focus in the window; this can be null, so callers
    // check before use.
    [[nodiscard]] QQuickItem *focused() const { return session->window()->activeFocusItem(); }
    /// Presses Tab until the item named `name` has the focus; false when it never gets it.
    bool tabTo(const QString &name, Qt::Key tab = Qt::Key_Tab) const
    {
        // The 80-press cap stops a focus cycle that never reaches `name` from looping forever.
        // Focus is checked before each press, so an item that already has focus returns true with
        // no key sent.
        for (int presses = 0; presses < 80; ++presses) {
            // The item is looked up anew on every turn, so one that only comes into being after
            // focus moves is still found.
            QQuickItem *wanted = session->item(name);
            if (wanted && wanted->hasActiveFocus())
                return true;
            key(tab);
        }
        return false;
    }
    // Each index gives a distinct link, so repeated calls make separate entries. The returned id
    // names the new entry in the engine.
    [[nodiscard]] QUuid addPaused(int index) const
    {
        return session->engine().add(u"http://127.0.0.1:9/file-%1.bin"_s.arg(index), std::nullopt, std::nullopt, false);
    }
    [[nodiscard]] bool shown(const QString &name) const { return session->isShown(name); }

    QTemporaryDir data;
    QTemporaryDir target;
    std::unique_ptr<OpenApplication> session;
};

TEST_F(KeyboardTest, TabLeavesTheLinkFieldBothWaysAndTypesNoTab)
{
    ASSERT_TRUE(session->openNewDownloadSheet());
    QQuickItem *link = session->item(u"linkField"_s);
    // Focus reaches the link field only after the sheet opens, so the test waits for it instead of
    // checking at once.
    ASSERT_TRUE(waitUntil([&] { return link->hasActiveFocus(); }));
    for (const char typed : {'a', 'b', 'c'})
        QTest::keyClick(session->window(), typed);
    key(Qt::Key_Tab);
    EXPECT_FALSE(link->hasActiveFocus());
    EXPECT_EQ(link->property("text").toString(), u"abc"_s);
    // Qt reports Shift+Tab as `Key_Backtab` with the Shift modifier, so that pair stands for a
    // reverse Tab.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(link->hasActiveFocus());
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    // A second reverse Tab must move focus out of the field backwards as well, and the typed text
    // must still be unchanged.
    EXPECT_FALSE(link->hasActiveFocus());
    EXPECT_EQ(link->property("text").toString(), u"abc"_s);
}

TEST_F(KeyboardTest, ReturnAndSpaceOnCancelCloseTheSheetWithoutADownload)
{
    // Each key gets a fresh sheet with a typed link, because the previous turn closed the sheet.
    for (const Qt::Key press : {Qt::Key_Return, Qt::Key_Space}) {
        ASSERT_TRUE(session->openNewDownloadSheet());
        session->type(u"linkField"_s, u"http://127.0.0.1:9/file.bin"_s);
        ASSERT_TRUE(tabTo(u"cancelButton"_s));
        // Focus came from Tab, so the focus mark inside the Cancel button must be showing before
        // the key is pressed.
        EXPECT_TRUE(session->item(u"keyboardFocus"_s, session->item(u"cancelButton"_s))->isVisible());
        key(press);
        EXPECT_TRUE(waitUntil([&] { return !shown(u"linkField"_s); })) << press;
        // Cancelling with a link already typed must still leave the engine without any entry.
        EXPECT_TRUE(session->engine().items().isEmpty()) << press;
    }
}

TEST_F(KeyboardTest, ReturnOnTheWelcomesChooseOpensTheFolderChooserAndEscapeClosesTheReopenedWelcome)
{
    // Showing the welcome again while the application runs stands for reopening it from Help.
    session->shell().setShowWelcome(true);
    ASSERT_TRUE(waitUntil([&] { return shown(u"welcomeChooseButton"_s); }));
    ASSERT_TRUE(tabTo(u"welcomeChooseButton"_s));
    key(Qt::Key_Return);
    QObject *browser = session->find(u"welcomeFolderDialog"_s);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(waitUntil([&] { return browser->property("opened").toBool(); }));
    // Opening the folder chooser must not close the welcome behind it.
    EXPECT_TRUE(session->shell().showWelcome()) << "the welcome stays";
    // The first Escape goes to the chooser, which is on top. The welcome must still be there
    // afterwards for the next step.
    key(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !browser->property("opened").toBool(); }));

    // Reopened from Help, the welcome is a reminder that Escape closes.
    ASSERT_TRUE(waitUntil([&] { return shown(u"continueButton"_s); }));
    key(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !session->shell().showWelcome(); }));
}

TEST_F(KeyboardTest, TheAlertsDefaultButtonTakesReturnAndSpace)
{
    // The alert is raised again on every turn, because the previous key cleared it.
    for (const Qt::Key press : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        session->engine().setAlertMessage(u"Disk full"_s);
        ASSERT_TRUE(waitUntil([&] { return shown(u"alertOk"_s); }));
        key(press);
        // Pressing the default button clears the engine's alert message first, and the alert then
        // disappears from the window.
        EXPECT_TRUE(waitUntil([&] { return !session->engine().alertMessage().has_value(); })) << press;
        EXPECT_TRUE(waitUntil([&] { return !shown(u"alertOk"_s); })) << press;
    }
}

TEST_F(KeyboardTest, TheMenuKeyAndShiftF10OpenTheFocusedRowsContextMenu)
{
    const QUuid id = addPaused(0);
    // Rows are named "row-" plus the id in upper case without braces, the form the window gives
    // each row.
    const QString rowName = u"row-"_s + id.toString(QUuid::WithoutBraces).toUpper();
    ASSERT_TRUE(waitUntil([&] { return session->item(rowName) != nullptr; }));
    const std::pair<Qt::Key, Qt::KeyboardModifiers> presses[] = {{Qt::Key_Menu, Qt::NoModifier},
                                                                 {Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto &[press, modifiers] : presses) {
        // Focus is taken back to the list on each turn, since the menu and Escape from the
        // previous turn may have moved it.
        ASSERT_TRUE(tabTo(u"downloadList"_s));
        key(press, modifiers);
        QObject *menu = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // The menu is searched for under the row on every poll, so one that is created only
            // when the key arrives is still found.
            menu = session->find(u"contextMenu"_s, session->item(rowName));
            return menu && menu->property("opened").toBool();
        })) << press;
        key(Qt::Key_Escape);
        // After Escape the test checks that the menu is no longer visible, not just that it has
        // stopped reporting itself as open.
        EXPECT_TRUE(waitUntil([&] { return !menu->property("visible").toBool(); }));
    }
}

TEST_F(KeyboardTest, TabTakesTheRowsInTheirOrderAndBringsAButtonOutOfSightIntoView)
{
    QList<QUuid> ids;
    // Twelve entries are more than fit in the list at once, so some buttons start out of sight.
    for (int index = 0; index < 12; ++index)
        ids.prepend(addPaused(index));
    ASSERT_TRUE(waitUntil([&] { return session->visibleItems()->rowCount() == 12; }));
    QQuickItem *list = session->item(u"downloadList"_s);
    ASSERT_TRUE(tabTo(u"downloadList"_s));
    // From the list, Tab goes through each row's two buttons, top row first.
    QList<QQuickItem *> rows;
    // With two buttons per row, ten Tabs cover five rows. That is why exactly five distinct rows
    // are expected further down.
    for (int step = 0; step < 10; ++step) {
        key(Qt::Key_Tab);
        // Rows made as the list scrolls take their place in the order on the next turn.
        QCoreApplication::processEvents();
        QQuickItem *at = focused();
        // Walks up from the focused button to the row that contains it. A null result means focus
        // has left every row.
        while (at && !at->objectName().startsWith(u"row-"_s))
            at = at->parentItem();
        ASSERT_NE(at, nullptr) << "Tab left the list at step " << step;
        // A row is added only when it differs from the last one added, so the two buttons of one
        // row count once.
        if (rows.isEmpty() || rows.last() != at)
            rows.append(at);
        // Each focused button is in sight, the list scrolled as far as needed.
        const QPointF top = focused()->mapToItem(list, QPointF(0, 0));
        EXPECT_GE(top.y(), 0) << step;
        EXPECT_LE(top.y() + focused()->height(), list->height()) << step;
    }
    ASSERT_EQ(rows.size(), 5);
    for (qsizetype index = 0; index < rows.size(); ++index)
        EXPECT_EQ(rows.at(index)->property("index").toInt(), index);
}

TEST_F(KeyboardTest, TabShowsTheFocusMarkOnEveryKindOfControlAndAClickShowsNone)
{
    (void)addPaused(0);
    ASSERT_TRUE(waitUntil([&] { return session->visibleItems()->rowCount() == 1; }));
    for (const QString &name : {u"filter-all"_s, u"saveLocation"_s, u"settingsLink"_s, u"newDownloadButton"_s,
                                u"primaryButton"_s, u"detailsButton"_s}) {
        ASSERT_TRUE(tabTo(name)) << name.toStdString();
        QQuickItem *mark = session->item(u"keyboardFocus"_s, session->item(name));
        ASSERT_NE(mark, nullptr) << name.toStdString();
        EXPECT_TRUE(mark->isVisible()) << name.toStdString();
    }
    // A mouse click moves focus without showing the mark, so focus from a pointer is told apart
    // from focus from the keyboard.
    session->click(u"filter-all"_s);
    EXPECT_FALSE(session->item(u"keyboardFocus"_s, session->item(u"filter-all"_s))->isVisible());
}

TEST_F(KeyboardTest, TheWindowsWidthAndSettingsFitASmallScreen)
{
    // 960 by 600 logical pixels, less a desktop panel and the title bar.
    EXPECT_LE(session->window()->minimumWidth(), 960);
    session->shell().requestSettings();
    QObject *settings = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (settings = session->find(u"preferencesWindow"_s)) != nullptr; }));
    // The preferences object must be a window of its own; the cast gives null otherwise, and the
    // test then stops.
    auto *window = qobject_cast<QWindow *>(settings);
    ASSERT_NE(window, nullptr);
    // 600 - 2 * 48 = 504 pixels, which allows 48 for the panel and 48 for the title bar.
    EXPECT_LE(window->minimumHeight(), 600 - 2 * 48);
    EXPECT_LE(window->minimumWidth(), 960);
}

} // namespace
