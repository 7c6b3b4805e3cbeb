// The window in the appearance the application starts in, and its layout at every size: the
// controls that Qt Quick draws (alert, menus, tooltips) take the application's palette from
// the first frame, and the columns and an opened row fit the window.
#include "OpenApplication.h"
#include "WaitUntil.h"
#include "DesktopPalette.h"

#include "Palette.h"
#include "engine/DownloadManager.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>

namespace {

// Formats an id the way the window names its rows, braceless and upper case, so that row() can
// build the object name "row-<ID>" from it.
QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QColor colorOf(const QObject *object)
{
    // A null object gives an invalid QColor, so a missing item fails the colour comparison instead
    // of crashing the test.
    return object ? object->property("color").value<QColor>() : QColor();
}

/// The first visible text item under `scope` (itself included) that reads `text`.
QQuickItem *textItem(QQuickItem *scope, const QString &text)
{
    if (!scope)
        return nullptr;
    // Requiring a valid "color" property keeps items that only carry a text, such as buttons, from
    // matching; the search then reaches the text item drawn inside them.
    if (scope->isVisible() && scope->property("text").toString() == text && scope->property("color").isValid())
        return scope;
    for (QQuickItem *child : scope->childItems()) {
        if (QQuickItem *found = textItem(child, text))
            return found;
    }
    return nullptr;
}

bool readable(const QColor &text, const QColor &background)
{
    // Lightness runs from 0 to 1, so black on white differs by 1.0 and passes, while text at 0.6
    // on a background at 1.0 differs by 0.4 and fails.
    return std::abs(text.lightnessF() - background.lightnessF()) > 0.45;
}

class WindowTest : public testing::Test
{
protected:
    // Each helper below reads through session, so open() must run before any of them.
    void open() { session = std::make_unique<OpenApplication>(data.path(), OpenApplication::Welcome::done); }
    [[nodiscard]] DownloadManager &manager() const { return *session->state().manager(); }
    [[nodiscard]] QQuickItem *row(const QUuid &id) const { return session->item(u"row-"_qs + idText(id)); }
    QUuid addPaused(const QString &name)
    {
        return manager().add(u"http://127.0.0.1:9/"_qs + name, std::nullopt, std::nullopt, false);
    }
    void resize(const QSize &size) const
    {
        // The window is resized, then the test waits until the content item has taken the new size
        // and grabs a frame so that layout is finished before anything is measured.
        session->window()->resize(size);
        // A failing ASSERT here only returns from resize(); the calling test goes on.
        ASSERT_TRUE(waitUntil([&] { return session->window()->contentItem()->size() == size; }));
        (void)session->window()->grabWindow();
    }

    QTemporaryDir data;
    std::unique_ptr<OpenApplication> session;
};

/// Started light or dark: the desktop's palette is the application's before the window opens.
class AppearanceTest : public WindowTest, public testing::WithParamInterface<bool>
{
protected:
    // The previous palette is saved first so the destructor can restore it for the tests that
    // follow.
    AppearanceTest()
        : m_previous(QGuiApplication::palette())
    {
        // The palette is set before open() so that the window's first frame is already drawn in
        // it.
        QGuiApplication::setPalette(DesktopPalette::of(GetParam()));
        open();
    }
    ~AppearanceTest() override
    {
        // The application is closed before the old palette comes back, so no live window sees the
        // switch.
        session.reset();
        QGuiApplication::setPalette(m_previous);
    }

private:
    QPalette m_previous;
};

TEST_P(AppearanceTest, AlertIsDrawnInThePaletteFromItsFirstFrame)
{
    const Palette *palette = Palette::instance();
    // Palette reports dark exactly when the test started with the dark desktop palette.
    ASSERT_EQ(palette->isDark(), GetParam());
    const QString message = u"This file is no longer in its saved location. It may have been moved or deleted."_qs;
    manager().setAlertMessage(message);
    QQuickItem *ok = nullptr;
    // A visible OK button with a nonzero width means the alert has been laid out, so its colours
    // are final.
    ASSERT_TRUE(waitUntil([&] {
        ok = session->item(u"alertOk"_qs);
        return ok && ok->isVisible() && ok->width() > 0;
    }));
    const QObject *alert = session->window()->findChild<QObject *>(u"engineAlert"_qs);
    ASSERT_NE(alert, nullptr);
    const QColor background = colorOf(alert->property("background").value<QQuickItem *>());
    EXPECT_EQ(background, palette->background());
    EXPECT_GT(alert->property("background").value<QQuickItem *>()->property("radius").toReal(), 0);
    const QQuickItem *text = textItem(alert->property("contentItem").value<QQuickItem *>(), message);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(readable(colorOf(text), background)) << colorOf(text).name().toStdString();
    // The OK button's text is checked against the button's own background, not the alert's.
    EXPECT_TRUE(readable(colorOf(textItem(ok, u"OK"_qs)), colorOf(ok->property("background").value<QQuickItem *>())));
}

TEST_P(AppearanceTest, ContextMenuIsDrawnInThePaletteWithItsDestructiveEntryInRed)
{
    const Palette *palette = Palette::instance();
    const QUuid id = addPaused(u"manual.pdf"_qs);
    ASSERT_TRUE(waitUntil([&] { return row(id) != nullptr; }));
    // A right click on the row opens its context menu; the wait below lasts until the remove entry
    // has been laid out.
    session->click(row(id), Qt::RightButton);
    QQuickItem *remove = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        remove = session->item(u"menu-remove"_qs);
        return remove && remove->isVisible() && remove->width() > 0;
    }));
    // The menu is looked up under the row that opened it.
    const QObject *menu = row(id)->findChild<QObject *>(u"contextMenu"_qs);
    ASSERT_NE(menu, nullptr);
    const QQuickItem *background = menu->property("background").value<QQuickItem *>();
    EXPECT_EQ(colorOf(background), palette->surface());
    EXPECT_GT(background->property("radius").toReal(), 0);

    QQuickItem *copy = session->item(u"menu-copyLink"_qs);
    const QColor copyText = colorOf(textItem(copy, u"Copy Download Link"_qs));
    // An entry under the pointer is highlighted and drawn in white, so the expected colour depends
    // on that state.
    EXPECT_EQ(copyText, copy->property("highlighted").toBool() ? QColor(Qt::white) : palette->primary());
    // Primary text must also be readable on the menu's surface.
    EXPECT_TRUE(readable(palette->primary(), palette->surface()));
    const QColor removeText = colorOf(textItem(remove, u"Remove Download"_qs));
    EXPECT_EQ(removeText, remove->property("highlighted").toBool() ? QColor(Qt::white) : palette->red());
}

TEST_P(AppearanceTest, TooltipIsDrawnInThePalette)
{
    const Palette *palette = Palette::instance();
    const QUuid id = addPaused(u"manual.pdf"_qs);
    ASSERT_TRUE(waitUntil([&] { return row(id) != nullptr; }));
    QQuickItem *button = session->item(u"detailsButton"_qs, row(id));
    (void)session->window()->grabWindow();
    // A move to where the pointer already is would be dropped: come from elsewhere.
    QTest::mouseMove(session->window(), QPoint(1, 1));
    // The pointer lands on the centre of the button, mapped into scene coordinates.
    QTest::mouseMove(session->window(),
                     button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    QQuickItem *tip = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The tooltip is found by its text anywhere under the content item.
        tip = textItem(session->window()->contentItem(), u"Show details"_qs);
        return tip != nullptr;
    }));
    EXPECT_EQ(colorOf(tip), palette->primary());
    // The tooltip's card is taken to be the first child of the text's parent.
    const QQuickItem *card = tip->parentItem()->childItems().value(0);
    EXPECT_EQ(colorOf(card), palette->surface());
    EXPECT_GT(card->property("radius").toReal(), 0);
}

// testing::Bool() runs false and then true, named Light and Dark.
INSTANTIATE_TEST_SUITE_P(StartedLightAndDark, AppearanceTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });

TEST_F(WindowTest, MinimumSizeHoldsTheSidebarAndTheDetailColumn)
{
    open();
    // Returns the sidebar's width and the x where the detail column ends.
    const auto columns = [&] {
        const QQuickItem *sidebar = session->item(u"sidebar"_qs);
        const QQuickItem *detail = session->item(u"detailColumn"_qs);
        return std::pair{sidebar->width(), detail->x() + detail->width()};
    };
    resize({1120, 740});
    EXPECT_EQ(columns().first, 220) << "the sidebar's ideal width";

    const QSize minimum = session->window()->minimumSize();
    // At the minimum size the sidebar may shrink from 220 to no less than 205, while the detail
    // column keeps at least 660 and still ends inside the window.
    resize(minimum);
    const auto [sidebar, detailEnd] = columns();
    EXPECT_GE(sidebar, 205);
    EXPECT_LE(detailEnd, minimum.width()) << "the detail column ends inside the window";
    EXPECT_GE(session->item(u"detailColumn"_qs)->width(), 660);
}

TEST_F(WindowTest, OpeningTheLastRowScrollsItsDetailsIntoView)
{
    open();
    for (int index = 0; index < 8; ++index)
        addPaused(u"file-%1.bin"_qs.arg(index));
    // The list is newest first: the first one added is at the bottom.
    const QUuid last = manager().items().constLast().id;
    resize({1120, 740});
    QQuickItem *list = session->item(u"downloadList"_qs);
    // Rows are created only when scrolled into view, so row(last) stays null until the list
    // reaches its end.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    ASSERT_TRUE(waitUntil([&] { return row(last) != nullptr; }));
    session->click(session->item(u"detailsButton"_qs, row(last)));
    QQuickItem *pane = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        pane = session->item(u"detailsPane"_qs, row(last));
        if (!pane || !pane->isVisible())
            return false;
        (void)session->window()->grabWindow();
        const QRectF shown = pane->mapRectToItem(list, QRectF(0, 0, pane->width(), pane->height()));
        // The pane is mapped into the list's coordinates; half a pixel of slack allows for
        // rounding at the bottom edge.
        return shown.top() >= 0 && shown.bottom() <= list->height() + 0.5;
    })) << "the details pane lies inside the list's visible part";
}

} // namespace
