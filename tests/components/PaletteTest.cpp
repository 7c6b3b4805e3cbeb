/*
 * Tests the Palette singleton: its accent is a constant, while its surface, background, line
 * colour and dark flag follow the palette the application is given, with changed emitted as they
 * do. The fixture saves the application palette when it is built and puts it back after each test,
 * so the palettes set here do not leak into other tests.
 */
#include "Palette.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <gmock/gmock.h>

namespace {

QPalette paletteWith(QColor window, QColor base, QColor text)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

class PaletteTest : public testing::Test
{
protected:
    void TearDown() override { QGuiApplication::setPalette(saved); }
    QPalette saved = QGuiApplication::palette();
};

TEST_F(PaletteTest, AccentIsTheFixedGreen)
{
    EXPECT_EQ(Palette::accent(), QColor::fromRgbF(0.06f, 0.55f, 0.47f));
    EXPECT_EQ(Palette::accent().name(), QStringLiteral("#0f8c78"));
}

TEST_F(PaletteTest, FollowsTheSystemPaletteAtRunTime)
{
    Palette *palette = Palette::instance();
    QSignalSpy changes(palette, &Palette::changed);

    QGuiApplication::setPalette(paletteWith(QColor(236, 236, 236), Qt::white, Qt::black));
    EXPECT_FALSE(palette->isDark());
    EXPECT_EQ(palette->surface(), QColor(Qt::white));
    EXPECT_EQ(palette->background(), QColor(236, 236, 236));
    // The line colour is the text colour at about seven percent opacity, so its RGB is compared
    // exactly and its alpha only within a tolerance.
    EXPECT_EQ(palette->line().rgb(), QColor(Qt::black).rgb());
    EXPECT_NEAR(palette->line().alphaF(), 0.07, 0.005);

    QGuiApplication::setPalette(paletteWith(QColor(50, 50, 50), QColor(30, 30, 30), Qt::white));
    EXPECT_TRUE(palette->isDark());
    EXPECT_EQ(palette->surface(), QColor(30, 30, 30));
    EXPECT_EQ(palette->background(), QColor(50, 50, 50));
    EXPECT_EQ(palette->line().rgb(), QColor(Qt::white).rgb());
    EXPECT_NE(palette->red(), QColor(255, 59, 48));

    // At least one change per palette switch is required; more are allowed.
    EXPECT_GE(changes.count(), 2);
}

} // namespace
