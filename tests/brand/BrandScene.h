#pragma once

#include <QImage>
#include <QQuickItem>
#include <QQuickView>

#include <memory>

/// A window showing the brand's views as the application places them, in the light or dark
/// appearance, for tests that inspect and render them.
class BrandScene
{
public:
    explicit BrandScene(bool dark);
    ~BrandScene();

    /// The item named `objectName` in the scene.
    [[nodiscard]] QQuickItem *item(const char *objectName) const;
    /// The window's pixels after its next frame.
    [[nodiscard]] QImage grab();
    /// Saves `grab()` as `name`.png beside the test's other renders, for people to look at.
    QImage saveRender(const QString &name);

    /// The part of `image` covered by `item`, in device pixels.
    [[nodiscard]] static QImage crop(const QImage &image, const QQuickItem *item);

private:
    std::unique_ptr<QQuickView> m_view;
};

/// Whether some pixel of `image` is within `distance` of `colour` in each channel.
bool contains(const QImage &image, const QColor &colour, int distance);
