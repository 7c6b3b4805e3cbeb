/*
 * Dispatches row actions by item id: run parses the id, ignores a null id or a missing manager,
 * and sends pause, resume and remove straight to the manager, while copyLink and reveal look the
 * item up with find, a linear walk of the manager's items.
 */
#include "RowActions.h"

#include "FileReveal.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

RowActions::RowActions(QObject *parent)
    : QObject(parent)
{
}

void RowActions::setManager(DownloadManager *manager)
{
    if (m_manager == manager)
        return;
    // No signals are connected here, so nothing needs disconnecting from the old manager.
    m_manager = manager;
    emit managerChanged();
}

void RowActions::run(Action action, const QString &itemId)
{
    const QUuid id(itemId);
    if (!m_manager || id.isNull())
        return;
    switch (action) {
    case Action::Pause:
        m_manager->pause(id);
        break;
    case Action::Resume:
        m_manager->resume(id);
        break;
    case Action::Remove:
        m_manager->remove(id);
        break;
    case Action::CopyLink:
        copyLink(itemId);
        break;
    case Action::Reveal:
        reveal(itemId);
        break;
    }
}

void RowActions::copyLink(const QString &itemId)
{
    if (const DownloadItem *item = find(QUuid(itemId))) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(QString::fromUtf8(item->source.toEncoded()));
    }
}

void RowActions::reveal(const QString &itemId)
{
    const DownloadItem *item = find(QUuid(itemId));
    if (!item)
        return;
    // An item with no saved path, or one whose file is gone from disk, falls through to the alert.
    if (item->savedPath && QFileInfo::exists(item->savedPath->toLocalFile())) {
        FileReveal::show(item->savedPath->toLocalFile(), m_manager);
        return;
    }
    m_manager->setAlertMessage(missingFileText());
}

QString RowActions::missingFileText()
{
    return QStringLiteral("This file is no longer in its saved location. It may have been moved or deleted.");
}

const DownloadItem *RowActions::find(const QUuid &id) const
{
    if (!m_manager)
        return nullptr;
    // The pointer returned points into the manager's list, so it is used before that list can
    // change.
    for (const DownloadItem &item : m_manager->items()) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}
