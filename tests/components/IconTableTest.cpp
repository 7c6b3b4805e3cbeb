/*
 * Ties IconTable, which maps system-symbol names to SVG files packed as Qt resources, to the names
 * the views use and the names Display::symbol returns. usedSymbols must match the table exactly,
 * so adding an icon to a view means adding the name here as well.
 */
#include "IconTable.h"

#include "Display.h"

#include <QFile>
#include <QSvgRenderer>
#include <gmock/gmock.h>

namespace {

// Every system-symbol name that the interface's views name.
const QStringList usedSymbols{
    "arrow.clockwise",
    "arrow.down",
    "arrow.down.circle",
    "arrow.up",
    "arrow.up.right",
    "checkmark",
    "checkmark.circle",
    "chevron.down",
    "chevron.up",
    "clock",
    "doc",
    "doc.text",
    "doc.zipper",
    "exclamationmark.circle",
    "externaldrive",
    "externaldrive.badge.exclamationmark",
    "film",
    "folder",
    "gearshape",
    "link",
    "magnifyingglass",
    "music.note",
    "opticaldiscdrive",
    "pause",
    "pause.circle",
    "pause.fill",
    "photo",
    "play.fill",
    "play.rectangle",
    "plus",
    "tray.and.arrow.down",
    "tray.full",
    "waveform",
    "waveform.path",
    "xmark.circle.fill",
};

TEST(IconTableTest, MapsEverySymbolTheViewsUse)
{
    // The match ignores order but fails on any missing or extra name.
    EXPECT_THAT(IconTable::symbols(), testing::UnorderedElementsAreArray(usedSymbols));
}

TEST(IconTableTest, EveryFileTypeSymbolIsInTheTable)
{
    // One file name for each kind that Display::symbol tells apart, including a name with no
    // extension.
    for (const char *name : {"a.zip", "a.pkg", "a.mp4", "a.mp3", "a.png", "a.pdf", "a"})
        EXPECT_TRUE(IconTable::symbols().contains(Display::symbol(QString::fromLatin1(name)))) << name;
}

TEST(IconTableTest, EachIconIsAPackedRenderableSvg)
{
    for (const QString &symbol : IconTable::symbols()) {
        // The resource path must open through QFile and render through QSvgRenderer; source is
        // that same path with qrc put in front, as a URL.
        const QString path = IconTable::resourcePath(symbol);
        ASSERT_TRUE(QFile::exists(path)) << symbol.toStdString() << " -> " << path.toStdString();
        QSvgRenderer renderer(path);
        EXPECT_TRUE(renderer.isValid()) << path.toStdString();
        EXPECT_EQ(IconTable::source(symbol).toString(), QStringLiteral("qrc") + path);
    }
}

TEST(IconTableTest, AnUnknownNameHasNoIcon)
{
    // An unknown name gets an empty path and an empty URL, not a fallback icon.
    EXPECT_TRUE(IconTable::resourcePath(QStringLiteral("sparkles")).isEmpty());
    EXPECT_TRUE(IconTable::source(QStringLiteral("sparkles")).isEmpty());
}

} // namespace
