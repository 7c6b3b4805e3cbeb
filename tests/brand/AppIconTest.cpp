// The application's icon: its SVG and its pictures show the same thing.
#include "AppIcon.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QSvgRenderer>

#include <cstdlib>

namespace {

int difference(QRgb one, QRgb other)
{
    return std::max({std::abs(qRed(one) - qRed(other)), std::abs(qGreen(one) - qGreen(other)),
                     std::abs(qBlue(one) - qBlue(other)), std::abs(qAlpha(one) - qAlpha(other))});
}

TEST(AppIconTest, TheSvgDrawsWhatThePicturesShow)
{
    QSvgRenderer renderer(AppIcon::svg());
    ASSERT_TRUE(renderer.isValid());
    for (const int size : {16, 48, 256}) {
        SCOPED_TRACE(size);
        const QImage picture = AppIcon::image(size);
        ASSERT_EQ(picture.size(), QSize(size, size));
        QImage drawn(size, size, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        renderer.render(&painter);
        painter.end();
        // Antialiased edges may differ by a shade; the tile and the mark may not.
        int differing = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x)
                differing += difference(picture.pixel(x, y), drawn.pixel(x, y)) > 48 ? 1 : 0;
        }
        EXPECT_LT(differing, size * size / 50);
        // The corners are clear of the tile, its middle holds the white mark.
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
        EXPECT_EQ(picture.pixelColor(size / 2, size / 2).lightness(), 255);
    }
}

} // namespace
