#include "Wordmark.h"

#include "ApplicationFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QPdfDocument>

namespace {

std::optional<QImage> render(const QString &file)
{
    QPdfDocument document;
    if (document.load(file) != QPdfDocument::Error::None || document.pageCount() < 1) {
        return std::nullopt;
    }
    const QSize size = (document.pagePointSize(0) * Wordmark::pixelsPerPoint).toSize();
    QImage image = document.render(0, size);
    if (image.isNull()) {
        return std::nullopt;
    }
    return image;
}

} // namespace

Wordmark::Folders Wordmark::Folders::current()
{
    return {ApplicationFolder::root(), ApplicationFolder::checkoutRoot()};
}

std::optional<QImage> Wordmark::load(const QString &name, const Folders &folders)
{
    const QString fileName = name + QStringLiteral(".pdf");
    const QString packaged = QDir(folders.bundle).filePath(QStringLiteral("Contents/Resources/Brand/") + fileName);
    // A packaged file is final, even when it cannot be read.
    if (QFileInfo::exists(packaged)) {
        return render(packaged);
    }
    if (folders.checkoutRoot.isEmpty()) {
        return std::nullopt;
    }
    return render(QDir(folders.checkoutRoot).filePath(QStringLiteral("resources/brand/exports/") + fileName));
}

const std::optional<QImage> &Wordmark::forAppearance(bool dark)
{
    // Each variant is loaded the first time it is asked for, and kept even when missing.
    if (dark) {
        static const std::optional<QImage> darkImage = load(QStringLiteral("wordmark-dark"), Folders::current());
        return darkImage;
    }
    static const std::optional<QImage> lightImage = load(QStringLiteral("wordmark-light"), Folders::current());
    return lightImage;
}

std::future<void> Wordmark::prepare()
{
    // The same rule as the view's: dark when the window is darker than its text.
    const QPalette palette = QGuiApplication::palette();
    const bool dark = palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
    return std::async(std::launch::async, [dark] { (void)forAppearance(dark); });
}
