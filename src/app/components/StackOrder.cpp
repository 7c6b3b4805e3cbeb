/*
 * arrange walks the given list and stacks each item directly after the previous item it accepted,
 * so the sibling order matches the list order.
 */
#include "StackOrder.h"

#include <QQuickItem>

StackOrder::StackOrder(QObject *parent)
    : QObject(parent)
{
}

void StackOrder::arrange(const QVariantList &items)
{
    QQuickItem *previous = nullptr;
    for (const QVariant &entry : items) {
        auto *item = qobject_cast<QQuickItem *>(entry.value<QObject *>());
        if (!item)
            continue;
        // An item under a different parent is not moved, but it becomes the anchor for the next
        // item.
        if (previous && previous->parentItem() == item->parentItem())
            item->stackAfter(previous);
        previous = item;
    }
}
