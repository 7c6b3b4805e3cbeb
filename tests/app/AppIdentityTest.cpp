// The application names itself by its identifier, so that desktops match its window to its
// desktop entry, and shows the icon drawn from the mark.
#include "AppIcon.h"
#include "AppLauncher.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QIcon>

namespace {

TEST(AppIdentityTest, TheWindowCarriesTheIdentifierAndTheIcon)
{
    AppLauncher::configure();
    EXPECT_EQ(QGuiApplication::desktopFileName(), u"app.orvella.Orvella");
    EXPECT_EQ(QGuiApplication::applicationName(), u"app.orvella.Orvella");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), u"Orvella");
    const QIcon icon = QGuiApplication::windowIcon();
    for (const int size : {16, 32, 48, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        EXPECT_EQ(icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  AppIcon::image(size));
    }
}

} // namespace
