#include "BrandScene.h"

#include <gtest/gtest.h>

// This program runs from Fixture.app/bin: its application folder holds a readable light
// wordmark and an unreadable dark one, while the checkout holds both.

TEST(BrandViewInApplicationFolder, showsTheLightArtworkFromTheFolder)
{
    BrandScene scene(false);
    EXPECT_TRUE(scene.item("wordmarkArtwork")->isVisible());
    EXPECT_FALSE(scene.item("wordmarkFallback")->isVisible());
}

TEST(BrandViewInApplicationFolder, unreadableDarkArtworkGivesTheTextFallbackNotTheCheckoutsFile)
{
    BrandScene scene(true);
    QQuickItem *fallback = scene.item("wordmarkFallback");
    EXPECT_FALSE(scene.item("wordmarkArtwork")->isVisible());
    ASSERT_TRUE(fallback->isVisible());
    EXPECT_EQ(fallback->property("font").value<QFont>().pixelSize(), 17);

    const QImage letters = BrandScene::crop(scene.saveRender(QStringLiteral("brand-fallback-dark")), fallback);
    // "Orv" in the window's text colour, "ella" in the brand's green.
    EXPECT_TRUE(contains(letters, QColor(236, 236, 236), 10));
    EXPECT_TRUE(contains(letters, QColor(31, 163, 143), 10));
}
