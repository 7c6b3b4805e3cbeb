/*
 * Checks DownloadSlotModel, which shows download slots as bars, each holding a DownloadItem or
 * standing empty. The static slot function turns a slot index and an optional item into the bar's
 * fraction, tint, animation flag and texts; the model tests set capacity and items and spy on Qt
 * model signals. There are as many rows as the capacity, or more when more items are given, and a
 * row keeps its bar while the same download stays in its slot.
 */
#include "DownloadSlotModel.h"

#include "Palette.h"

#include <QSignalSpy>
#include <gmock/gmock.h>

namespace {

// Every item shares one URL and folder; only the name, status and byte counts differ, and these
// are set after create.
DownloadItem item(const char *name, DownloadStatus status, qint64 downloaded, std::optional<qint64> total)
{
    DownloadItem item = DownloadItem::create(QUrl(QStringLiteral("http://127.0.0.1/x")), QString::fromUtf8(name),
                                             QUrl::fromLocalFile(QStringLiteral("/tmp")), true);
    item.status = status;
    item.downloadedBytes = downloaded;
    item.totalBytes = total;
    return item;
}

TEST(DownloadSlotModelTest, DescribesAnOccupiedSlot)
{
    // 429 of 1000 keeps fraction 0.429 while the text says 42 percent, so percentages truncate.
    // Slot index 0 is named slot 1.
    const auto slot = DownloadSlotModel::slot(0, item("movie.mkv", DownloadStatus::downloading, 429, 1000));
    EXPECT_TRUE(slot.occupied);
    EXPECT_DOUBLE_EQ(slot.fraction, 0.429);
    EXPECT_EQ(slot.tint, Palette::accent());
    EXPECT_TRUE(slot.animated);
    EXPECT_EQ(slot.accessibleName, QStringLiteral("Download slot 1"));
    EXPECT_EQ(slot.accessibleValue, QStringLiteral("movie.mkv, 42 percent, downloading"));
    EXPECT_EQ(slot.helpText, QStringLiteral("movie.mkv · 42 percent"));
}

TEST(DownloadSlotModelTest, DescribesAnUnknownTotalAndAWaitingItem)
{
    // A connecting item is not animated, and without a total the texts show bytes received through
    // Display::byteCount (1,500,000 is 1.5 MB).
    const auto slot = DownloadSlotModel::slot(1, item("feed.bin", DownloadStatus::connecting, 1'500'000, std::nullopt));
    EXPECT_FALSE(slot.animated);
    EXPECT_EQ(slot.accessibleValue, QStringLiteral("feed.bin, 1.5 MB received; total unknown, connecting"));
    EXPECT_EQ(slot.helpText, QStringLiteral("feed.bin · 1.5 MB received; total unknown"));
}

TEST(DownloadSlotModelTest, DescribesAnEmptySlot)
{
    // An empty slot has zero fraction, the secondary tint and reads Available.
    const auto slot = DownloadSlotModel::slot(2, std::nullopt);
    EXPECT_FALSE(slot.occupied);
    EXPECT_EQ(slot.fraction, 0);
    EXPECT_EQ(slot.tint, Palette::instance()->secondary());
    EXPECT_FALSE(slot.animated);
    EXPECT_EQ(slot.accessibleName, QStringLiteral("Download slot 3"));
    EXPECT_EQ(slot.accessibleValue, QStringLiteral("Available"));
    EXPECT_EQ(slot.helpText, QStringLiteral("Slot 3 available"));
}

TEST(DownloadSlotModelTest, NeverHasFewerBarsThanOccupiedSlots)
{
    DownloadSlotModel model;
    model.setCapacity(2);
    // Three items with a capacity of two still give three rows, so no running item loses its bar.
    model.setItems({item("a", DownloadStatus::downloading, 0, 10), item("b", DownloadStatus::downloading, 0, 10),
                    item("c", DownloadStatus::assembling, 10, 10)});
    EXPECT_EQ(model.rowCount(), 3);

    model.setCapacity(3);
    // One item with a capacity of three gives three rows; the two spare ones read as available
    // slots 2 and 3.
    model.setItems({item("a", DownloadStatus::downloading, 0, 10)});
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_TRUE(model.data(model.index(0), DownloadSlotModel::OccupiedRole).toBool());
    EXPECT_EQ(model.data(model.index(1), DownloadSlotModel::HelpTextRole).toString(),
              QStringLiteral("Slot 2 available"));
    EXPECT_EQ(model.data(model.index(2), DownloadSlotModel::HelpTextRole).toString(),
              QStringLiteral("Slot 3 available"));
}

TEST(DownloadSlotModelTest, ASlotPassingToAnotherDownloadGetsANewBar)
{
    const DownloadItem first = item("first", DownloadStatus::downloading, 90, 100);
    DownloadItem moved = first;
    moved.downloadedBytes = 95;
    const DownloadItem second = item("second", DownloadStatus::downloading, 5, 100);

    DownloadSlotModel model;
    model.setCapacity(1);
    model.setItems({first});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    // A copy of first with only new bytes counts as the same download: one dataChanged and no
    // inserted row.
    model.setItems({moved});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(inserted.count(), 0);

    // Handing the slot to second adds no dataChanged but one rowsInserted, so the new download
    // gets a fresh bar at 5% instead of the old bar moving down from 95%.
    model.setItemsValue(QVariant::fromValue(QList<DownloadItem>{second}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_DOUBLE_EQ(model.data(model.index(0), DownloadSlotModel::FractionRole).toDouble(), 0.05);
}

} // namespace
