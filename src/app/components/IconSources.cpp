/*
 * Gives QML IconTable::source as the invokable source of the Icons singleton.
 */
#include "IconSources.h"

#include "IconTable.h"

IconSources::IconSources(QObject *parent)
    : QObject(parent)
{
}

QUrl IconSources::source(const QString &symbol) const
{
    return IconTable::source(symbol);
}
