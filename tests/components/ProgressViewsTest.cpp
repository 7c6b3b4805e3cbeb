/*
 * Builds the module's progress components in a real, shown window and checks what they lay out,
 * draw and read out to assistive technology. create compiles a one-line QML document for the named
 * type with its required properties, sizes it and parents it to the one shared window; the helpers
 * then walk the item tree for visible items by property or object name, read their accessible name
 * and description, or grab the window and scan pixels for markers.
 */
#include "records/ConnectionProgress.h"
#include "records/DownloadItem.h"
#include "records/VideoProgress.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <gmock/gmock.h>

#include <cmath>
#include <memory>

namespace {

// Builds one component of the module at a fixed size, with its required properties.
class ProgressViewsTest : public testing::Test
{
protected:
    std::unique_ptr<QQuickItem> create(const char *type, const QVariantMap &properties, qreal width = 160,
                                       qreal height = 6)
    {
        QQmlComponent component(&engine);
        component.setData(QByteArray("import QtQuick\nimport Orvella.Components\n") + type + " {}",
                          QUrl::fromLocalFile(QStringLiteral("View.qml")));
        // The unique_ptr owns the item; setParentItem only makes it a visual child of the window,
        // so each item is destroyed when its pointer goes out of scope.
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        EXPECT_TRUE(item) << component.errorString().toStdString();
        if (item) {
            // In a shown window, so that views lay out their delegates as on screen.
            item->setParentItem(window.contentItem());
            item->setSize(QSizeF(width, height));
            window.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
            // Runs the events queued by showing the window before the caller inspects the item.
            QCoreApplication::processEvents();
        }
        return item;
    }

    /// The visible items under `root` that have the property, depth first.
    static QList<QQuickItem *> withProperty(QQuickItem *root, const char *property)
    {
        QList<QQuickItem *> found;
        for (QQuickItem *child : root->childItems()) {
            // A property the item does not declare reads as an invalid QVariant; the search still
            // goes into every child, so matches come out in depth-first order.
            if (child->isVisible() && child->property(property).isValid())
                found.append(child);
            found.append(withProperty(child, property));
        }
        return found;
    }

    static QList<QQuickItem *> named(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> found;
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name && child->isVisible())
                found.append(child);
            found.append(named(child, name));
        }
        return found;
    }

    /// What assistive technology reads for the item: its name and its description.
    static QString spoken(QQuickItem *item)
    {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
        if (!accessible)
            return {};
        return accessible->text(QAccessible::Name) + QStringLiteral(" | ") + accessible->text(QAccessible::Description);
    }

    static qreal fillWidth(QQuickItem *bar) { return bar->property("fillWidth").toReal(); }

    /// The x centres of the runs of pixels in the bar's marker colour along its middle line,
    /// as the window draws them; the capsule's round ends are left out.
    QList<qreal> drawnMarkerCentres(QQuickItem *bar)
    {
        const auto marker = bar->property("markerColor").value<QColor>();
        // The bar sits at the window's origin, so shrinking the window to the bar makes the grab
        // cover just the bar.
        window.resize(int(bar->width()), int(bar->height()));
        const QImage image = window.grabWindow();
        const int y = int(bar->height() / 2);
        QList<qreal> centres;
        int runStart = -1;
        // Columns from 4 to width−4 are scanned; the last one is forced to count as no marker, so
        // a run reaching the end is still closed.
        for (int x = 4; x <= int(bar->width()) - 4; ++x) {
            const bool isMarker = x < int(bar->width()) - 4 && image.pixelColor(x, y).rgb() == marker.rgb();
            if (isMarker && runStart < 0)
                runStart = x;
            if (!isMarker && runStart >= 0) {
                // A run over columns 19 and 20 closes at x = 21 and gives (19 + 21) / 2 = 20.
                centres.append((runStart + x) / 2.0);
                runStart = -1;
            }
        }
        return centres;
    }

    // Properties for a TransferProgressBar, with a fixed blue fill and reduced motion off by
    // default.
    static QVariantMap bar(double fraction, bool animated, int divisions, bool reduceMotion = false)
    {
        return {{"fraction", fraction},
                {"color", QColor(Qt::blue)},
                {"animated", animated},
                {"divisions", divisions},
                {"reduceMotion", reduceMotion}};
    }

    QQmlEngine engine;
    QQuickWindow window;
};

TEST_F(ProgressViewsTest, BarClampsItsFill)
{
    // At the default width of 160, 0.25 fills 40 pixels; a negative fraction or NaN gives 0, and
    // anything above 1 gives the full 160.
    EXPECT_EQ(fillWidth(create("TransferProgressBar", bar(-0.2, false, 1)).get()), 0);
    EXPECT_EQ(fillWidth(create("TransferProgressBar", bar(std::nan(""), false, 1)).get()), 0);
    EXPECT_EQ(fillWidth(create("TransferProgressBar", bar(0.25, false, 1)).get()), 40);
    EXPECT_EQ(fillWidth(create("TransferProgressBar", bar(1.7, false, 1)).get()), 160);
}

TEST_F(ProgressViewsTest, BarMarksEighths)
{
    const auto eighths = create("TransferProgressBar", bar(0.5, false, 8));
    // Eight divisions over 160 pixels put a marker every 20 pixels.
    EXPECT_THAT(drawnMarkerCentres(eighths.get()), testing::ElementsAre(20, 40, 60, 80, 100, 120, 140));
    // The first bar is hidden, so the next grab sees only the new bar with one division.
    eighths->setVisible(false);
    EXPECT_THAT(drawnMarkerCentres(create("TransferProgressBar", bar(0.5, false, 1)).get()), testing::IsEmpty());
}

TEST_F(ProgressViewsTest, BarFillMovesInWholePixels)
{
    const auto half = create("TransferProgressBar", bar(0.5, false, 1));
    QSignalSpy moved(half.get(), SIGNAL(fillWidthChanged()));
    // 0.502 × 160 = 80.32 still rounds to 80, so no signal; 0.504 × 160 = 80.64 rounds to 81 and
    // signals once.
    half->setProperty("fraction", 0.502);
    EXPECT_EQ(fillWidth(half.get()), 80);
    EXPECT_EQ(moved.count(), 0);
    half->setProperty("fraction", 0.504);
    EXPECT_EQ(fillWidth(half.get()), 81);
    EXPECT_EQ(moved.count(), 1);
}

TEST_F(ProgressViewsTest, BarJumpsWhenMotionIsReducedAndAnimatesOtherwise)
{
    const auto reduced = create("TransferProgressBar", bar(0.1, true, 1, true));
    reduced->setProperty("fraction", 0.9);
    // With reduced motion the fill jumps to 0.9 × 160 = 144 at once; without it the fill starts
    // below 144 and must reach it within ten seconds.
    EXPECT_EQ(fillWidth(reduced.get()), 144);

    const auto moving = create("TransferProgressBar", bar(0.1, true, 1, false));
    moving->setProperty("fraction", 0.9);
    EXPECT_LT(fillWidth(moving.get()), 144);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fillWidth(moving.get()) == 144; }, 10000));
}

TEST_F(ProgressViewsTest, IconButtonIsNamedByItsTitle)
{
    const auto button = create("IconButton", {{"title", "Pause movie.mkv"}, {"symbol", "pause.fill"}}, 26, 26);
    ASSERT_TRUE(button);
    // The title becomes the accessible name and the description is empty, hence the trailing
    // separator.
    EXPECT_EQ(spoken(button.get()), QStringLiteral("Pause movie.mkv | "));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(button.get())->role(), QAccessible::Button);
}

TEST_F(ProgressViewsTest, ConnectionGridWrapsAfterFourColumns)
{
    QList<ConnectionProgress> connections;
    // Connection ids 0 to 7 with 10·id of 100 received; the view counts connections from 1, so id
    // 7 reads as Connection 8 at 70 percent.
    for (qint64 id = 0; id < 8; ++id)
        connections.append({id, 10 * id, 100});
    const auto grid = create(
        "ConnectionProgressView",
        {{"connections", QVariant::fromValue(connections)}, {"status", int(DownloadStatus::downloading)}}, 400, 0);
    ASSERT_TRUE(grid);
    QList<QQuickItem *> cells;
    // Delegates can appear over several frames, so the cells are polled for up to ten seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            cells = withProperty(grid.get(), "accessibleValue");
            return cells.size() == 8;
        },
        10000))
        << cells.size();
    QSet<qreal> columns;
    QSet<qreal> rows;
    for (QQuickItem *cell : cells) {
        columns.insert(cell->x());
        rows.insert(cell->y());
    }
    // Eight cells with four distinct x and two distinct y positions make two full rows of four.
    EXPECT_EQ(columns.size(), 4);
    EXPECT_EQ(rows.size(), 2);
    QStringList read;
    for (QQuickItem *cell : cells)
        read.append(spoken(cell));
    EXPECT_THAT(read, testing::Contains("Connection 1 | 0 percent, downloading"));
    EXPECT_THAT(read, testing::Contains("Connection 8 | 70 percent, downloading"));
    EXPECT_GT(grid->implicitHeight(), 2 * 20);
}

TEST_F(ProgressViewsTest, SlotStripShowsEveryOccupiedSlot)
{
    QList<DownloadItem> items;
    // Three new queued items with nothing received and no total; all three must be read out
    // although the capacity is 2.
    for (const char *name : {"a", "b", "c"})
        items.append(DownloadItem::create(QUrl(QStringLiteral("http://127.0.0.1/a")), QString::fromLatin1(name),
                                          QUrl::fromLocalFile(QStringLiteral("/tmp")), true));
    const auto strip = create("DownloadSlotStrip", {{"items", QVariant::fromValue(items)}, {"capacity", 2}}, 95);
    ASSERT_TRUE(strip);
    QStringList read;
    for (QQuickItem *item : withProperty(strip.get(), "accessibleValue"))
        read.append(spoken(item));
    EXPECT_THAT(read,
                testing::ElementsAre("Download slot 1 | a, Zero KB received; total unknown, queued",
                                     "Download slot 2 | b, Zero KB received; total unknown, queued",
                                     "Download slot 3 | c, Zero KB received; total unknown, queued"));
}

TEST_F(ProgressViewsTest, VideoViewHasAColumnPerStream)
{
    VideoProgress progress;
    VideoStreamProgress video;
    video.id = QStringLiteral("137");
    video.title = QStringLiteral("Video");
    video.downloadedBytes = 5;
    video.totalBytes = 10;
    VideoStreamProgress audio;
    audio.id = QStringLiteral("140");
    audio.title = QStringLiteral("Audio");
    audio.downloadedBytes = 1;
    progress.streams = {video, audio};
    const auto view =
        create("VideoProgressView",
               {{"progress", QVariant::fromValue(progress)}, {"status", int(DownloadStatus::paused)}}, 300, 0);
    ASSERT_TRUE(view);
    QStringList titles;
    for (QQuickItem *item : withProperty(view.get(), "percentText"))
        titles.append(spoken(item));
    // The video stream's 5 of 10 bytes read 50%, while the audio stream has no total set and reads
    // its received byte count.
    EXPECT_THAT(titles, testing::ElementsAre("Video | 50%", "Audio | 1 byte, received · size unknown"));
}

} // namespace
