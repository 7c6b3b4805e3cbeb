#include <QColor>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gmock/gmock.h>

#include <memory>

namespace {

// Icons of one symbol in different colours and sizes, drawn side by side in a window.
class IconTest : public testing::Test
{
protected:
    QQuickItem *icon(const QString &name, const QColor &color, qreal x, qreal side)
    {
        QQmlComponent component(&engine);
        component.setData("import Orvella.Components\nIcon {}", QUrl::fromLocalFile(QStringLiteral("View.qml")));
        auto *item =
            qobject_cast<QQuickItem *>(component.createWithInitialProperties({{"name", name}, {"color", color}}));
        EXPECT_TRUE(item) << component.errorString().toStdString();
        item->setParentItem(window.contentItem());
        item->setPosition({x, 0});
        item->setSize({side, side});
        owned.emplace_back(item);
        return item;
    }

    /// Whether every pixel drawn in the square at `x` of side `side` is a shade of `colour`
    /// over the black window (its edges are smoothed), and some pixel is `colour` itself.
    static bool drawnIn(const QImage &image, int x, int side, const QColor &colour)
    {
        bool whole = false;
        for (int row = 0; row < side; ++row) {
            for (int column = x; column < x + side; ++column) {
                const QColor pixel = image.pixelColor(column, row);
                if ((colour.red() == 0 && pixel.red() > 0) || (colour.green() == 0 && pixel.green() > 0)
                    || (colour.blue() == 0 && pixel.blue() > 0))
                    return false;
                whole = whole || pixel.rgb() == colour.rgb();
            }
        }
        return whole;
    }

    /// The number of pixels drawn at all in the square at `x` of side `side`.
    static int drawnPixels(const QImage &image, int x, int side)
    {
        int drawn = 0;
        for (int row = 0; row < side; ++row) {
            for (int column = x; column < x + side; ++column)
                drawn += image.pixel(column, row) != qRgb(0, 0, 0) ? 1 : 0;
        }
        return drawn;
    }

    QImage shown()
    {
        window.setColor(Qt::black);
        window.resize(200, 40);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return window.grabWindow();
    }

    QQmlEngine engine;
    QQuickWindow window;
    std::vector<std::unique_ptr<QQuickItem>> owned;
};

TEST_F(IconTest, EachIconKeepsItsOwnColourAndSize)
{
    icon(QStringLiteral("pause.fill"), Qt::red, 0, 16);
    icon(QStringLiteral("pause.fill"), Qt::blue, 20, 16);
    icon(QStringLiteral("pause.fill"), Qt::red, 40, 32);
    const QImage image = shown();
    EXPECT_TRUE(drawnIn(image, 0, 16, Qt::red));
    EXPECT_TRUE(drawnIn(image, 20, 16, Qt::blue));
    EXPECT_TRUE(drawnIn(image, 40, 32, Qt::red));
    // The larger one is the same symbol drawn at its own size, not the small one stretched.
    EXPECT_GT(drawnPixels(image, 40, 32), 3 * drawnPixels(image, 0, 16));
}

TEST_F(IconTest, ARecolouredIconRedraws)
{
    QQuickItem *shownIcon = icon(QStringLiteral("play.fill"), Qt::red, 0, 16);
    shown();
    shownIcon->setProperty("color", QColor(Qt::green));
    QTRY_VERIFY(drawnIn(window.grabWindow(), 0, 16, Qt::green));
}

TEST_F(IconTest, AnUnknownNameDrawsNothing)
{
    icon(QStringLiteral("no.such.symbol"), Qt::red, 0, 16);
    EXPECT_EQ(drawnPixels(shown(), 0, 16), 0);
}

} // namespace
