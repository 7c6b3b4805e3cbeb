#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQmlIntegration>

/// Orders sibling items. Screen readers and Tab take an item's children in the order they stand
/// in among their siblings, which QML cannot change: a view's delegates stand in the order they
/// were made, not the order they are shown in.
class StackOrder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit StackOrder(QObject *parent = nullptr);

    /// Stacks `items` (siblings) one after the other in the order given; anything else is skipped.
    Q_INVOKABLE static void arrange(const QVariantList &items);
};
