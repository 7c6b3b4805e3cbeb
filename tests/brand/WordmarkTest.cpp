/*
 * Checks how Wordmark::load picks a wordmark PDF from an application bundle's Brand folder or from
 * a checkout's exports folder, and how the process-wide forAppearance and prepare calls hand out
 * the loaded image. The parameterised suite builds both folder trees inside a temporary directory
 * with place, loads one name, and classifies the result with artOf by the mean lightness of its
 * opaque pixels. Each table row states what lies in each of the four file slots and which artwork,
 * if any, must come back. The last two tests use the real folders of the running test binary
 * instead of a temporary tree.
 */
#include "Wordmark.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// What a test slot holds: no file, a copy of one of the committed exports, a file with a PDF
// header but no page, or a zero-length file; artOf reuses None, Light and Dark as its verdict on a
// loaded image.
enum class Art { None, Light, Dark, Unreadable, Empty };

// The macro and the literal are joined at compile time, and the trailing slash lets file names be
// appended directly.
const QString exports = QStringLiteral(ORVELLA_CHECKOUT_DIR "/resources/brand/exports/");

// The parent folder is made even for Art::None, so every case has the full folder tree. A failed
// ASSERT_TRUE here returns only from this helper, not from the calling test.
void place(Art art, const QString &file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    switch (art) {
    case Art::None:
        return;
    case Art::Light:
        ASSERT_TRUE(QFile::copy(exports + QStringLiteral("wordmark-light.pdf"), file));
        return;
    case Art::Dark:
        ASSERT_TRUE(QFile::copy(exports + QStringLiteral("wordmark-dark.pdf"), file));
        return;
    case Art::Unreadable:
    case Art::Empty: {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Unreadable gets a PDF header with no page, while Empty is left at zero bytes when out
        // closes on return.
        if (art == Art::Unreadable) {
            out.write("%PDF-1.4\nthis is not a page\n");
        }
        return;
    }
    }
}

/// Which artwork an image shows: the light one has dark letters, the dark one light letters.
Art artOf(const std::optional<QImage> &image)
{
    // A failed load counts as None, so a table row can expect None for every case that finds
    // nothing usable.
    if (!image) {
        return Art::None;
    }
    // Mean lightness over pixels with alpha above 240, which leaves out transparent background and
    // soft letter edges.
    double lightness = 0;
    int opaque = 0;
    const QImage pixels = image->convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QColor colour = pixels.pixelColor(x, y);
            if (colour.alpha() > 240) {
                lightness += colour.lightnessF();
                ++opaque;
            }
        }
    }
    // A mean below 0.5 means dark letters, which is the light artwork; black letters give about 0
    // and so Light. An image with no opaque pixel falls through to Dark.
    return opaque > 0 && lightness / opaque < 0.5 ? Art::Light : Art::Dark;
}

// One table row: the name asked for, what each of the four slots holds (bundle light and dark,
// checkout light and dark), and the Art that artOf must report.
struct LoadCase
{
    const char *name;
    const char *asked;
    Art bundleLight;
    Art bundleDark;
    Art checkoutLight;
    Art checkoutDark;
    Art expected;
};

// Lets gtest name a failing parameter by its case name instead of dumping its bytes.
void PrintTo(const LoadCase &load, std::ostream *out)
{
    *out << load.name;
}

class WordmarkLoad : public testing::TestWithParam<LoadCase>
{
};

} // namespace

TEST_P(WordmarkLoad, takesTheApplicationFolderFirstAndTheCheckoutOnlyWithout)
{
    const LoadCase test = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The bundle and the checkout both sit inside the temporary root, so no real installed files
    // can be picked up.
    const Wordmark::Folders folders{root.filePath(QStringLiteral("Orvella.app")),
                                    root.filePath(QStringLiteral("checkout"))};
    // These two paths mirror where Wordmark::load looks: Contents/Resources/Brand inside the
    // bundle and resources/brand/exports under the checkout root.
    const QString brand = folders.bundle + QStringLiteral("/Contents/Resources/Brand/");
    const QString development = folders.checkoutRoot + QStringLiteral("/resources/brand/exports/");
    place(test.bundleLight, brand + QStringLiteral("wordmark-light.pdf"));
    place(test.bundleDark, brand + QStringLiteral("wordmark-dark.pdf"));
    place(test.checkoutLight, development + QStringLiteral("wordmark-light.pdf"));
    place(test.checkoutDark, development + QStringLiteral("wordmark-dark.pdf"));

    const std::optional<QImage> image = Wordmark::load(QString::fromLatin1(test.asked), folders);

    EXPECT_EQ(artOf(image), test.expected);
    if (image) {
        // Whichever folder the file came from, the image is the 103 by 18 point page scaled by
        // Wordmark::pixelsPerPoint.
        EXPECT_EQ(image->size(), QSize(103, 18) * Wordmark::pixelsPerPoint);
    }
}

// bundleUnreadable and bundleEmpty show that a bundle file which exists but cannot be used does
// not fall back to the checkout: the result is None even though the checkout holds good art.
INSTANTIATE_TEST_SUITE_P(
    Folders, WordmarkLoad,
    testing::Values(
        // The bundle's file wins over the checkout's (here they differ on purpose).
        LoadCase{"bundleFirst", "wordmark-light", Art::Dark, Art::None, Art::Light, Art::Light, Art::Dark},
        LoadCase{"bundleDark", "wordmark-dark", Art::Light, Art::Dark, Art::None, Art::None, Art::Dark},
        LoadCase{"bundleUnreadable", "wordmark-light", Art::Unreadable, Art::None, Art::Light, Art::None, Art::None},
        LoadCase{"bundleEmpty", "wordmark-dark", Art::None, Art::Empty, Art::None, Art::Dark, Art::None},
        LoadCase{"developmentRun", "wordmark-light", Art::None, Art::None, Art::Light, Art::Dark, Art::Light},
        LoadCase{"developmentRunDark", "wordmark-dark", Art::None, Art::None, Art::Light, Art::Dark, Art::Dark},
        LoadCase{"developmentUnreadable", "wordmark-light", Art::None, Art::None, Art::Unreadable, Art::Dark,
                 Art::None},
        LoadCase{"nothingAnywhere", "wordmark-light", Art::None, Art::None, Art::None, Art::None, Art::None},
        // The other appearance's artwork never stands in.
        LoadCase{"onlyLightInBundle", "wordmark-dark", Art::Light, Art::None, Art::None, Art::None, Art::None},
        LoadCase{"onlyLightInCheckout", "wordmark-dark", Art::None, Art::None, Art::Light, Art::None, Art::None}),
    [](const testing::TestParamInfo<LoadCase> &info) { return std::string(info.param.name); });

// Folders::current() for the test binary has no Brand folder, so forAppearance reads the
// checkout's exports. false asks for the light artwork and true for the dark.
TEST(Wordmark, developmentRunsReadTheCheckoutsOwnArtwork)
{
    const Wordmark::Folders folders = Wordmark::Folders::current();
    EXPECT_FALSE(QFileInfo::exists(folders.bundle + QStringLiteral("/Contents/Resources/Brand")));
    EXPECT_EQ(artOf(Wordmark::forAppearance(false)), Art::Light);
    EXPECT_EQ(artOf(Wordmark::forAppearance(true)), Art::Dark);
    // Kept for the process: the same image on every call.
    EXPECT_EQ(&Wordmark::forAppearance(true), &Wordmark::forAppearance(true));
}

TEST(Wordmark, artworkPreparedOnAThreadComesOnceAndWholeToTheWindowThatAsksMeanwhile)
{
    // prepare loads on another thread and returns a future; the forAppearance call below may run
    // before that future is ready.
    std::future<void> prepared = Wordmark::prepare();
    // The window may ask while the thread still loads: it waits for that same load.
    const std::optional<QImage> &shown = Wordmark::forAppearance(false);
    // get() waits for the thread to end and rethrows anything it threw, so the image is checked
    // only after the load is over.
    prepared.get();
    EXPECT_EQ(artOf(shown), Art::Light);
    EXPECT_EQ(&shown, &Wordmark::forAppearance(false));
}
