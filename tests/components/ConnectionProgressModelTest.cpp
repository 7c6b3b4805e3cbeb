/*
 * Checks ConnectionProgressModel, a list model with one row per connection of a download, and the
 * helpers it relies on. The static cell function turns a ConnectionProgress and a DownloadStatus
 * into label, value text, fraction and accessible texts, ProgressColors picks tints, and
 * columnsFor sets the layout width. The model tests drive setStatus and setConnections and watch
 * Qt model signals through QSignalSpy, showing that rows change in place instead of being removed
 * and inserted again. Palette follows the application palette, so one test swaps that palette and
 * puts the saved one back at its end.
 */
#include "ConnectionProgressModel.h"

#include "Palette.h"
#include "ProgressColors.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <gmock/gmock.h>

namespace {

// An absent total means the connection's size is unknown.
ConnectionProgress connection(qint64 id, qint64 downloaded, std::optional<qint64> total)
{
    return ConnectionProgress{id, downloaded, total};
}

// The expected texts of one cell; fraction is empty when no share can be computed.
struct CellCase
{
    ConnectionProgress connection;
    DownloadStatus status;
    const char *label;
    const char *valueText;
    std::optional<double> fraction;
    const char *accessibleValue;
    const char *helpText;
};

class ConnectionCellTest : public testing::TestWithParam<CellCase>
{
};

TEST_P(ConnectionCellTest, ReadsTheConnectionsShare)
{
    const CellCase &expected = GetParam();
    const auto cell = ConnectionProgressModel::cell(expected.connection, expected.status);
    EXPECT_EQ(cell.label, QString::fromUtf8(expected.label));
    EXPECT_EQ(cell.valueText, QString::fromUtf8(expected.valueText));
    EXPECT_EQ(cell.fraction, expected.fraction);
    // The accessible name is "Connection " plus the label without its first character, e.g. C3
    // gives Connection 3, so the label is C followed by the id plus one.
    EXPECT_EQ(cell.accessibleName, QStringLiteral("Connection ") + cell.label.mid(1));
    EXPECT_EQ(cell.accessibleValue, QString::fromUtf8(expected.accessibleValue));
    EXPECT_EQ(cell.helpText, QString::fromUtf8(expected.helpText));
}

// Worked rows: id 0 with 370 of 1000 reads C1, 37% and fraction 0.37; 999 of 1000 shows 99% while
// fraction stays 0.999, so the text truncates instead of rounding. No total leaves fraction empty
// and shows only bytes received. A zero total counts as complete, at 100% with fraction 1.0. The
// help text sizes come from Display::byteCount, so 1000 bytes is 1 KB and 2,097,152 is 2.1 MB.
INSTANTIATE_TEST_SUITE_P(Table, ConnectionCellTest,
                         testing::Values(CellCase{connection(0, 370, 1000), DownloadStatus::downloading, "C1", "37%",
                                                  0.37, "37 percent, downloading", "Connection 1: 370 bytes of 1 KB"},
                                         CellCase{connection(2, 999, 1000), DownloadStatus::paused, "C3", "99%", 0.999,
                                                  "99 percent, paused", "Connection 3: 999 bytes of 1 KB"},
                                         CellCase{connection(1, 2'500'000, std::nullopt), DownloadStatus::downloading,
                                                  "C2", "2.5 MB", std::nullopt, "2.5 MB received, total unknown",
                                                  "Connection 2: 2.5 MB received; total size unknown"},
                                         CellCase{connection(0, 0, 0), DownloadStatus::downloading, "C1", "100%", 1.0,
                                                  "100 percent, complete", "Connection 1: Zero KB of Zero KB"},
                                         CellCase{connection(7, 4'000'000, 4'000'000), DownloadStatus::completed, "C8",
                                                  "100%", 1.0, "100 percent, complete", "Connection 8: 4 MB of 4 MB"},
                                         CellCase{connection(3, 0, 2'097'152), DownloadStatus::queued, "C4", "0%", 0.0,
                                                  "0 percent, queued", "Connection 4: Zero KB of 2.1 MB"}));

// The palette has four colours, starting with the accent. For downloading, assembling and
// completed the colour follows the id: ids 0 and 4 give the accent and id 6 the third colour, as
// an id modulo four would. Paused, failed, queued and connecting ignore the id and use orange, red
// and secondary.
TEST(ConnectionColorTest, FollowsTheStatusAndTheSegmentIndex)
{
    const Palette *palette = Palette::instance();
    const QList<QColor> colors = ProgressColors::connectionPalette();
    ASSERT_EQ(colors.size(), 4);
    EXPECT_EQ(colors.at(0), Palette::accent());
    EXPECT_EQ(colors.at(1), QColor::fromRgbF(0.18f, 0.52f, 0.82f));
    for (const DownloadStatus status :
         {DownloadStatus::downloading, DownloadStatus::assembling, DownloadStatus::completed}) {
        EXPECT_EQ(ProgressColors::forConnection(status, 0), Palette::accent());
        EXPECT_EQ(ProgressColors::forConnection(status, 4), Palette::accent());
        EXPECT_EQ(ProgressColors::forConnection(status, 6), colors.at(2));
    }
    for (const qint64 id : {0, 5}) {
        EXPECT_EQ(ProgressColors::forConnection(DownloadStatus::paused, id), palette->orange());
        EXPECT_EQ(ProgressColors::forConnection(DownloadStatus::failed, id), palette->red());
        EXPECT_EQ(ProgressColors::forConnection(DownloadStatus::queued, id), palette->secondary());
        EXPECT_EQ(ProgressColors::forConnection(DownloadStatus::connecting, id), palette->secondary());
    }
}

TEST(ConnectionProgressModelTest, HasOneColumnPerConnectionUpToFour)
{
    // At least one column even with no connections, and never more than four.
    EXPECT_EQ(ConnectionProgressModel::columnsFor(0), 1);
    EXPECT_EQ(ConnectionProgressModel::columnsFor(1), 1);
    EXPECT_EQ(ConnectionProgressModel::columnsFor(3), 3);
    EXPECT_EQ(ConnectionProgressModel::columnsFor(4), 4);
    EXPECT_EQ(ConnectionProgressModel::columnsFor(8), 4);
}

// Sending the same ids with only new byte counts emits one dataChanged, for row 0, and no
// rowsRemoved. The value text then reads the new share.
TEST(ConnectionProgressModelTest, ProgressUpdatesRowsInPlace)
{
    ConnectionProgressModel model;
    model.setStatus(DownloadStatus::downloading);
    model.setConnections({connection(0, 10, 100), connection(1, 0, 100)});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columns(), 2);
    EXPECT_TRUE(model.animated());
    EXPECT_FALSE(model.showsNote());

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.setConnections({connection(0, 50, 100), connection(1, 0, 100)});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(model.data(model.index(0), ConnectionProgressModel::ValueTextRole).toString(), QStringLiteral("50%"));

    // Pausing stops the animation and retints existing rows orange without a new list being sent.
    model.setStatus(DownloadStatus::paused);
    EXPECT_FALSE(model.animated());
    EXPECT_EQ(model.data(model.index(1), ConnectionProgressModel::TintRole).value<QColor>(),
              Palette::instance()->orange());

    // One connection with an unknown total is enough to turn showsNote on.
    model.setConnections({connection(0, 50, 100), connection(1, 0, std::nullopt)});
    EXPECT_TRUE(model.showsNote());

    // setConnectionsValue takes the list wrapped in a QVariant; an empty list leaves no rows but
    // still one column.
    model.setConnectionsValue(QVariant::fromValue(QList<ConnectionProgress>{}));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columns(), 1);
}

// After the swap, a queued row's tint equals secondary, and secondary now matches the new white
// window text, so the tint is read from the current palette rather than fixed when the row was
// set.
TEST(ConnectionProgressModelTest, RecoloursWhenTheSystemPaletteChanges)
{
    const QPalette saved = QGuiApplication::palette();
    ConnectionProgressModel model;
    model.setStatus(DownloadStatus::queued);
    model.setConnections({connection(0, 10, 100)});
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, Qt::white);
    QGuiApplication::setPalette(dark);
    EXPECT_EQ(model.data(model.index(0), ConnectionProgressModel::TintRole).value<QColor>(),
              Palette::instance()->secondary());
    EXPECT_EQ(Palette::instance()->secondary().rgb(), QColor(Qt::white).rgb());
    // Restoring the palette keeps later tests in this binary on the original colours.
    QGuiApplication::setPalette(saved);
}

// setStatusValue takes a raw int; 99 is outside DownloadStatus and is dropped, so the earlier
// failed status stays.
TEST(ConnectionProgressModelTest, IgnoresAStatusOutsideTheEnumeration)
{
    ConnectionProgressModel model;
    model.setStatusValue(int(DownloadStatus::failed));
    model.setStatusValue(99);
    EXPECT_EQ(model.status(), DownloadStatus::failed);
}

} // namespace
