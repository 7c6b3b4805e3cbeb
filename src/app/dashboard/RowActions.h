#pragma once

#include "engine/DownloadManager.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

/// The download rows' actions, handled once for the whole list: each reaches the engine,
/// the clipboard or the file manager for the item with the given id.
class RowActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DownloadManager *manager READ manager WRITE setManager NOTIFY managerChanged)

public:
    enum Action { Pause, Resume, Remove, CopyLink, Reveal };
    Q_ENUM(Action)

    explicit RowActions(QObject *parent = nullptr);

    [[nodiscard]] DownloadManager *manager() const { return m_manager; }
    void setManager(DownloadManager *manager);

    Q_INVOKABLE void run(RowActions::Action action, const QString &itemId);
    Q_INVOKABLE void copyLink(const QString &itemId);
    /// Shows the saved file, or tells through the engine's alert that it is gone.
    Q_INVOKABLE void reveal(const QString &itemId);

    /// The text the alert shows when a completed file is missing.
    [[nodiscard]] static QString missingFileText();

signals:
    void managerChanged();

private:
    [[nodiscard]] const DownloadItem *find(const QUuid &id) const;

    QPointer<DownloadManager> m_manager;
};
