/*
 * Builds the slot strip's rows: one per slot up to max(capacity, item count), each filled by
 * slot() from the item at that position or left empty, then passed to ProgressCellModel through
 * setRows. Changing items or capacity rebuilds every row and emits that property's change signal;
 * an equal value returns early.
 */
#include "DownloadSlotModel.h"

#include "Display.h"
#include "Palette.h"
#include "ProgressText.h"

#include <algorithm>

DownloadSlotModel::DownloadSlotModel(QObject *parent)
    : ProgressCellModel(parent)
{
}

// An empty slot keeps fraction 0 and occupied false, with the palette's secondary tint; an
// occupied one takes the accent tint and animates only while its item is downloading.
DownloadSlotModel::Slot DownloadSlotModel::slot(int index, const std::optional<DownloadItem> &item)
{
    const int number = index + 1;
    Slot slot;
    slot.accessibleName = QStringLiteral("Download slot %1").arg(number);
    if (!item) {
        slot.tint = Palette::instance()->secondary();
        slot.accessibleValue = QStringLiteral("Available");
        slot.helpText = QStringLiteral("Slot %1 available").arg(number);
        return slot;
    }
    const QString progress = progressDescription(*item);
    slot.occupied = true;
    slot.fraction = item->progress();
    slot.tint = Palette::accent();
    slot.animated = item->status == DownloadStatus::downloading;
    // Reads as file name, progress description and lower-case status title; the help text leaves
    // the status out.
    slot.accessibleValue = QStringLiteral("%1, %2, %3").arg(item->filename, progress, item->status.title().toLower());
    slot.helpText = item->filename + QStringLiteral(" · ") + progress;
    return slot;
}

QString DownloadSlotModel::progressDescription(const DownloadItem &item)
{
    // Without a known total no percent can be given, so the bytes received are shown instead.
    if (!item.totalBytes)
        return Display::byteCount(item.downloadedBytes) + QStringLiteral(" received; total unknown");
    return QStringLiteral("%1 percent").arg(ProgressText::wholePercent(item.progress()));
}

void DownloadSlotModel::setItems(const QList<DownloadItem> &items)
{
    if (items == m_items)
        return;
    m_items = items;
    rebuild();
    emit itemsChanged();
}

void DownloadSlotModel::setCapacity(int capacity)
{
    if (capacity == m_capacity)
        return;
    m_capacity = capacity;
    rebuild();
    emit capacityChanged();
}

void DownloadSlotModel::setItemsValue(const QVariant &items)
{
    setItems(items.value<QList<DownloadItem>>());
}

QHash<int, QByteArray> DownloadSlotModel::roleNames() const
{
    return {
        {OccupiedRole, "occupied"},
        {FractionRole, "fraction"},
        {TintRole, "tint"},
        {AnimatedRole, "animated"},
        {AccessibleNameRole, "accessibleName"},
        {AccessibleValueRole, "accessibleValue"},
        {HelpTextRole, "helpText"},
    };
}

void DownloadSlotModel::rebuild()
{
    QList<Row> rows;
    // Items beyond the capacity still get slots: capacity 3 with 5 items gives 5 rows, capacity 4
    // with 1 item gives 1 occupied and 3 empty.
    const int count = std::max(m_capacity, int(m_items.size()));
    for (int index = 0; index < count; ++index) {
        const std::optional<DownloadItem> item =
            index < m_items.size() ? std::optional(m_items.at(index)) : std::nullopt;
        const Slot shown = slot(index, item);
        // Occupied rows carry the item id as their key and empty ones an empty string, so a slot
        // passing to another download becomes a new row.
        rows.append({item ? item->id.toString() : QString(),
                     {
                         {OccupiedRole, shown.occupied},
                         {FractionRole, shown.fraction},
                         {TintRole, shown.tint},
                         {AnimatedRole, shown.animated},
                         {AccessibleNameRole, shown.accessibleName},
                         {AccessibleValueRole, shown.accessibleValue},
                         {HelpTextRole, shown.helpText},
                     }});
    }
    setRows(rows);
}
