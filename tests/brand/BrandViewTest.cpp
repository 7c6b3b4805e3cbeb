/*
 * Renders the brand lockup and the welcome symbol in a BrandScene and checks what the pixels show.
 * The parameterised test runs once per appearance: it checks that the artwork rather than the text
 * fallback is visible at its size and offset, then samples the cropped letters for light or dark
 * ink and for a green. The other tests check the lockup's accessible name, and check that the
 * symbol's white fill spans the bounding box of OrvellaMark::fittedPath for several frames.
 */
#include "BrandScene.h"
#include "OrvellaMark.h"

#include <QAccessible>
#include <gtest/gtest.h>

namespace {

class BrandViewAppearance : public testing::TestWithParam<bool>
{
};

/// Lightness of the lightest or darkest pixel of an image.
qreal extremeLightness(const QImage &image, bool lightest)
{
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    // Starts at the opposite end of the 0 to 1 lightness range so any pixel can replace it; an
    // empty image returns that start value.
    qreal extreme = lightest ? 0 : 1;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const qreal lightness = pixels.pixelColor(x, y).lightnessF();
            extreme = lightest ? std::max(extreme, lightness) : std::min(extreme, lightness);
        }
    }
    return extreme;
}

} // namespace

// A development run: the checkout holds both wordmarks.
TEST_P(BrandViewAppearance, showsTheArtworkOfTheAppearanceBesideTheTile)
{
    const bool dark = GetParam();
    BrandScene scene(dark);
    QQuickItem *artwork = scene.item("wordmarkArtwork");
    QQuickItem *fallback = scene.item("wordmarkFallback");
    // Both items are dereferenced below, so a missing name fails the test here instead of crashing
    // it.
    ASSERT_TRUE(artwork && fallback);

    EXPECT_EQ(artwork->property("dark").toBool(), dark);
    EXPECT_TRUE(artwork->isVisible());
    EXPECT_FALSE(fallback->isVisible());
    EXPECT_EQ(artwork->size(), QSizeF(103, 18));
    // Tile of 42, spacing of 11.
    EXPECT_EQ(artwork->mapToItem(scene.item("brand"), QPointF()).x(), 53);

    // The render is saved under the appearance's name before cropping, so each run leaves a
    // picture behind for inspection.
    const QImage render = scene.saveRender(dark ? QStringLiteral("brand-dark") : QStringLiteral("brand-light"));
    const QImage letters = BrandScene::crop(render, artwork);
    // Dark letters on the light window, light letters on the dark one; the green "v" in both.
    if (dark) {
        // One ink pixel is enough. In the dark scene some pixel must be lighter than 0.85, and in
        // the light scene some pixel darker than 0.25.
        EXPECT_GT(extremeLightness(letters, true), 0.85);
    } else {
        EXPECT_LT(extremeLightness(letters, false), 0.25);
    }
    // Each appearance has its own green, matched within 12 per channel to allow for antialiased
    // letter edges.
    EXPECT_TRUE(contains(letters, dark ? QColor(58, 204, 181) : QColor(18, 140, 123), 12));
}

// The name generator makes the test names end in light and dark instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Appearances, BrandViewAppearance, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

TEST(BrandView, isOneAccessibleElementNamedForTheProduct)
{
    BrandScene scene(false);
    // Asks for the accessibility interface of the lockup item itself; zero children means its
    // artwork and fallback are not exposed as separate elements.
    QAccessibleInterface *lockup = QAccessible::queryAccessibleInterface(scene.item("brand"));
    ASSERT_TRUE(lockup);
    EXPECT_EQ(lockup->text(QAccessible::Name), QStringLiteral("Orvella, Download Manager"));
    EXPECT_EQ(lockup->childCount(), 0);
}

TEST(OrvellaSymbol, fillsTheMarkFittedToItsCurrentFrame)
{
    BrandScene scene(false);
    QQuickItem *symbol = scene.item("welcomeSymbol");
    ASSERT_TRUE(symbol);
    // The cases cover both variants in the welcome frame, plus one frame narrower and one wider
    // than it, so the fit is checked on both axes.
    const struct
    {
        bool detailed;
        QSizeF frame;
    } cases[] = {{true, {58, 64}}, {false, {58, 64}}, {true, {40, 80}}, {false, {90, 50}}};

    for (const auto &[detailed, frame] : cases) {
        SCOPED_TRACE(testing::Message() << detailed << " " << frame.width() << "x" << frame.height());
        symbol->setProperty("detailed", detailed);
        // The symbol is resized in place and grabbed at once, so the test also checks that a size
        // change repaints the fitted mark.
        symbol->setSize(frame);
        const QImage render = scene.grab();
        const QImage pixels = BrandScene::crop(render, symbol).convertToFormat(QImage::Format_RGB32);
        // The white fill covers exactly the fitted outline's extent.
        const QRectF expected = OrvellaMark::fittedPath(symbol->boundingRect(), detailed).boundingRect();
        QRect white;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                // The 0.97 threshold keeps the solid fill and drops most antialiased edge pixels;
                // the union of one-pixel rectangles gives the fill's bounding box.
                if (pixels.pixelColor(x, y).lightnessF() > 0.97) {
                    white |= QRect(x, y, 1, 1);
                }
            }
        }
        const qreal ratio = render.devicePixelRatio();
        // expected is in the symbol's local coordinates and the crop starts at the symbol's
        // origin, so both sides are relative to the symbol. The ratio turns logical units into
        // pixels, and 1.5 pixels absorbs edge rounding.
        EXPECT_NEAR(white.left(), expected.left() * ratio, 1.5);
        // QRect::right() is the last pixel inside, so adding 1 gives the fill's outer edge.
        EXPECT_NEAR(white.right() + 1, expected.right() * ratio, 1.5);
        EXPECT_NEAR(white.top(), expected.top() * ratio, 1.5);
        EXPECT_NEAR(white.bottom() + 1, expected.bottom() * ratio, 1.5);
    }
}
