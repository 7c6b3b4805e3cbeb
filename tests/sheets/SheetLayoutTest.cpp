// The sheets and the settings window at the smallest window sizes: their content scrolls, and
// their buttons can be reached and pressed.

#include "QStringPrinter.h"
#include "ApplicationFixture.h"
#include "OpenApplication.h"
#include "WaitUntil.h"

#include "video/VideoTools.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

/// Whether the whole of `item` lies inside its window.
bool insideWindow(const QQuickItem *item)
{
    // Only the vertical extent is checked; the 0.5 margin allows fractional layout, so a bottom
    // edge at 600.4 in a window 600 high counts as inside.
    const QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return shown.top() >= 0 && shown.bottom() <= item->window()->height() + 0.5;
}

/// Turns the mouse wheel over `over` until `item` lies inside its window; false when it never does.
bool scrollTo(QQuickItem *over, QQuickItem *item)
{
    QQuickWindow *window = over->window();
    const QPointF centre = over->mapToScene(QPointF(over->width() / 2, over->height() / 2));
    const auto shown = [&] {
        (void)window->grabWindow();
        return insideWindow(item);
    };
    // At most 40 turns, each followed by a wait of up to 300 ms for the item, so the whole search
    // takes about 12 seconds at most.
    for (int turn = 0; turn < 40 && !shown(); ++turn) {
        // An angle delta of -120 is one notch of a standard wheel turned toward the user, which
        // scrolls the content up.
        QWheelEvent wheel(centre, window->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(window, &wheel);
        if (waitUntil(shown, std::chrono::milliseconds(300)))
            return true;
    }
    // One last check after the final turn.
    return shown();
}

class SheetLayoutTest : public testing::Test
{
protected:
    // Settings are cleared on both sides so that stored choices neither reach a test nor outlive
    // it.
    void SetUp() override { QSettings().clear(); }
    void TearDown() override { QSettings().clear(); }

    QTemporaryDir data;
    ApplicationFixture folder;
};

TEST_F(SheetLayoutTest, WelcomeSheetScrollsInTheSmallestWindowAndContinueCanBePressed)
{
    OpenApplication app(data.path());
    ASSERT_TRUE(waitUntil([&] { return app.isShown(u"continueButton"_s); }));
    const QSize minimum = app.window()->minimumSize();
    app.window()->resize(minimum);
    // Resizing takes effect asynchronously, so the test waits until the content has the minimum
    // height.
    ASSERT_TRUE(waitUntil([&] { return app.window()->contentItem()->height() == minimum.height(); }));
    (void)app.window()->grabWindow();

    QQuickItem *scroller = nullptr;
    // The loop keeps the last scroller found under the welcome sheet.
    for (QQuickItem *candidate : app.find(u"welcomeSheet"_s)->findChildren<QQuickItem *>(u"sheetScroller"_s))
        scroller = candidate;
    ASSERT_NE(scroller, nullptr);
    EXPECT_TRUE(insideWindow(scroller)) << "the sheet keeps inside the window";
    // Content taller than its viewport means the sheet has to scroll.
    EXPECT_GT(scroller->property("contentHeight").toReal(), scroller->height()) << "its content is taller";

    QQuickItem *button = app.item(u"continueButton"_s);
    // click needs the button inside the visible window, so it is scrolled into view first.
    ASSERT_TRUE(scrollTo(scroller, button));
    ASSERT_TRUE(app.click(u"continueButton"_s));
    EXPECT_TRUE(waitUntil([&] { return !app.shell().showWelcome(); }));
}

TEST_F(SheetLayoutTest, SettingsWithUpdatesConfiguredShowEverySection)
{
    // With updates configured and every helper present, the form shows its update section and its
    // ready tools row, so every section is laid out.
    ApplicationFixture::writeInfo({{u"OVUpdatesEnabled"_s, true},
                                   {u"OVUpdateFeedURL"_s, u"http://127.0.0.1:9/appcast.json"_s},
                                   {u"CFBundleShortVersionString"_s, u"1.0"_s}});
    ApplicationFixture::provideHelpers(VideoTools::toolNames());
    OpenApplication app(data.path());
    app.shell().finishWelcome();
    app.shell().requestSettings();
    ASSERT_TRUE(waitUntil([&] { return app.isShown(u"automaticChecksToggle"_s); }));
    auto *window = qobject_cast<QQuickWindow *>(app.find(u"preferencesWindow"_s));
    ASSERT_NE(window, nullptr);
    const QQuickItem *scroller = app.item(u"settingsScroller"_s);
    ASSERT_NE(scroller, nullptr);
    const auto fits = [&] {
        (void)window->grabWindow();
        // The form fits when the scroller has a height and its content is no taller than that
        // height.
        return scroller->height() > 0 && scroller->property("contentHeight").toReal() <= scroller->height();
    };
    EXPECT_TRUE(waitUntil(fits, std::chrono::seconds(10)))
        << "the form fits the window without scrolling: " << scroller->property("contentHeight").toReal() << " in "
        << scroller->height();
    // The update check button has to lie inside the window as well.
    EXPECT_TRUE(insideWindow(app.item(u"checkForUpdatesButton"_s)));
}

} // namespace
