/*
 * Shows the brand scene in a QQuickView under a light or dark application palette, checks that it
 * loaded without QML errors and was exposed, and gives tests item lookups, grabs and crops. The
 * constructor sets the application-wide palette before loading the source, so the scene's bindings
 * see the chosen appearance from the first frame. The destructor deletes the view before restoring
 * the default palette. grab() tags each image with the view's device pixel ratio, and crop() reads
 * that ratio back to turn scene coordinates into pixels, so crops line up with images from grab()
 * or saveRender().
 */
#include "BrandScene.h"

#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlError>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Light returns a default-constructed palette, the same one the destructor restores. Dark builds a
// palette whose button and window colours are one grey, with light text roles and a darker base.
QPalette appearance(bool dark)
{
    if (!dark) {
        return {};
    }
    QPalette palette(QColor(32, 33, 36), QColor(32, 33, 36));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(role, QColor(236, 236, 236));
    }
    palette.setColor(QPalette::Base, QColor(24, 24, 26));
    return palette;
}

} // namespace

BrandScene::BrandScene(bool dark)
    : m_view(std::make_unique<QQuickView>())
{
    QGuiApplication::setPalette(appearance(dark));
    // The window takes the root item's size, so the scene's own layout decides the pixels that
    // grab() returns.
    m_view->setResizeMode(QQuickView::SizeViewToRootObject);
    m_view->setSource(QUrl::fromLocalFile(QStringLiteral(ORVELLA_BRAND_SCENE)));
    // Both checks are non-fatal, so a broken scene still reports each of its QML errors below.
    EXPECT_EQ(m_view->status(), QQuickView::Ready);
    for (const QQmlError &error : m_view->errors()) {
        ADD_FAILURE() << error.toString().toStdString();
    }
    m_view->show();
    // Waits up to 30 seconds for the window to be exposed, so later grabs come from a shown
    // window.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get(), 30000));
}

BrandScene::~BrandScene()
{
    m_view.reset();
    // Restores the default palette so a later scene or test does not inherit the dark one set by
    // the constructor.
    QGuiApplication::setPalette(QPalette());
}

QQuickItem *BrandScene::item(const char *objectName) const
{
    // findChild searches the whole tree under the root object and returns null when no item has
    // that name.
    return m_view->rootObject()->findChild<QQuickItem *>(QString::fromLatin1(objectName));
}

QImage BrandScene::grab()
{
    QImage image = m_view->grabWindow();
    // Setting the ratio lets crop() map logical scene rectangles onto physical pixels: at a ratio
    // of 2, a 103 by 18 item crops to 206 by 36 pixels.
    image.setDevicePixelRatio(m_view->effectiveDevicePixelRatio());
    return image;
}

QImage BrandScene::saveRender(const QString &name)
{
    const QImage image = grab();
    // Creates the renders folder on first use. A failed save is recorded by the expectation, and
    // the image is still returned.
    QDir().mkpath(QStringLiteral(ORVELLA_BRAND_RENDERS));
    EXPECT_TRUE(image.save(QStringLiteral(ORVELLA_BRAND_RENDERS "/") + name + QStringLiteral(".png")));
    return image;
}

QImage BrandScene::crop(const QImage &image, const QQuickItem *item)
{
    const QRectF area = item->mapRectToScene(item->boundingRect());
    const qreal ratio = image.devicePixelRatio();
    // Position and size are both scaled by the ratio, and toAlignedRect rounds outward, so partly
    // covered edge pixels are kept.
    return image.copy(QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect());
}

bool contains(const QImage &image, const QColor &colour, int distance)
{
    // Converting first makes pixelColor read plain ARGB whatever format the grab used. Alpha is
    // then ignored, the first match returns, and an empty image gives false.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QColor pixel = pixels.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) <= distance && std::abs(pixel.green() - colour.green()) <= distance
                && std::abs(pixel.blue() - colour.blue()) <= distance) {
                return true;
            }
        }
    }
    return false;
}
