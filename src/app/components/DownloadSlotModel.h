#pragma once

#include "ProgressCellModel.h"

#include "records/DownloadItem.h"

#include <QColor>
#include <QQmlEngine>

#include <optional>

/// The slots of the slot strip: max(capacity, items) slots, slot s showing the item at s of
/// `items` (a QList<DownloadItem> in a QVariant, in slot order) or empty. A slot that passes to
/// another download becomes a new row, so its bar starts afresh.
class DownloadSlotModel : public ProgressCellModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant items READ itemsValue WRITE setItemsValue NOTIFY itemsChanged)
    Q_PROPERTY(int capacity READ capacity WRITE setCapacity NOTIFY capacityChanged)

public:
    enum Role {
        OccupiedRole = Qt::UserRole + 1,
        FractionRole,
        TintRole,
        AnimatedRole,
        AccessibleNameRole,
        AccessibleValueRole,
        HelpTextRole,
    };

    /// What one slot shows.
    struct Slot
    {
        bool occupied = false;
        double fraction = 0;
        QColor tint;
        bool animated = false;
        QString accessibleName;
        QString accessibleValue;
        QString helpText;
    };

    explicit DownloadSlotModel(QObject *parent = nullptr);

    /// Slot `index` (from 0) holding `item`, or empty without one.
    [[nodiscard]] static Slot slot(int index, const std::optional<DownloadItem> &item);
    /// "42 percent", or the received bytes and " received; total unknown".
    [[nodiscard]] static QString progressDescription(const DownloadItem &item);

    [[nodiscard]] QList<DownloadItem> items() const { return m_items; }
    void setItems(const QList<DownloadItem> &items);
    [[nodiscard]] int capacity() const { return m_capacity; }
    void setCapacity(int capacity);

    [[nodiscard]] QVariant itemsValue() const { return QVariant::fromValue(m_items); }
    void setItemsValue(const QVariant &items);

    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

signals:
    void itemsChanged();
    void capacityChanged();

protected:
    void rebuild() override;

private:
    QList<DownloadItem> m_items;
    int m_capacity = 0;
};
