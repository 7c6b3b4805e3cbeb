#pragma once

#include "engine/DownloadManager.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration>

/// The figures the dashboard shows about the whole library, whatever the filter and search:
/// the sidebar counts, the header's subtitle, the metric cards, the panel's clear button and
/// the footer.
class LibrarySummary : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DownloadManager *manager READ manager WRITE setManager NOTIFY managerChanged)
    /// One entry per filter, in the sidebar's order: `key`, `title`, `symbol`, `count`.
    Q_PROPERTY(QVariantList filters READ filters NOTIFY itemsChanged)
    Q_PROPERTY(bool canPauseAll READ canPauseAll NOTIFY itemsChanged)
    Q_PROPERTY(bool hasCompleted READ hasCompleted NOTIFY itemsChanged)
    Q_PROPERTY(bool isActive READ isActive NOTIFY itemsChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY itemsChanged)
    Q_PROPERTY(QString speedValue READ speedValue NOTIFY speedChanged)
    Q_PROPERTY(QString speedCaption READ speedCaption NOTIFY itemsChanged)
    Q_PROPERTY(QString slotsValue READ slotsValue NOTIFY itemsChanged)
    Q_PROPERTY(QString slotsCaption READ slotsCaption NOTIFY itemsChanged)
    Q_PROPERTY(int slotCapacity READ slotCapacity NOTIFY itemsChanged)
    /// The active items, oldest first: a `QList<DownloadItem>` for the slot strip.
    Q_PROPERTY(QVariant slotItems READ slotItemsValue NOTIFY slotItemsChanged)
    Q_PROPERTY(QString completedValue READ completedValue NOTIFY itemsChanged)
    Q_PROPERTY(QString footerStatus READ footerStatus NOTIFY itemsChanged)
    Q_PROPERTY(QString footerSettings READ footerSettings NOTIFY itemsChanged)
    /// The download folder's full path and its last component.
    Q_PROPERTY(QString saveFolderPath READ saveFolderPath NOTIFY itemsChanged)
    Q_PROPERTY(QString saveFolderName READ saveFolderName NOTIFY itemsChanged)

public:
    explicit LibrarySummary(QObject *parent = nullptr);

    [[nodiscard]] DownloadManager *manager() const { return m_manager; }
    void setManager(DownloadManager *manager);

    [[nodiscard]] QVariantList filters() const;
    [[nodiscard]] bool canPauseAll() const { return m_queued + m_active > 0; }
    [[nodiscard]] bool hasCompleted() const { return m_completed > 0; }
    [[nodiscard]] bool isActive() const { return m_active > 0; }
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QString speedValue() const;
    [[nodiscard]] QString speedCaption() const;
    [[nodiscard]] QString slotsValue() const;
    [[nodiscard]] QString slotsCaption() const;
    [[nodiscard]] int slotCapacity() const;
    [[nodiscard]] QVariant slotItemsValue() const;
    [[nodiscard]] QString completedValue() const;
    [[nodiscard]] QString footerStatus() const;
    [[nodiscard]] QString footerSettings() const;
    [[nodiscard]] QString saveFolderPath() const;
    [[nodiscard]] QString saveFolderName() const;
    /// Opens the download folder in the file manager; the engine's alert tells when it cannot.
    Q_INVOKABLE void openSaveFolder() const;

    /// The speed card's caption for `active` running downloads.
    [[nodiscard]] static QString speedCaption(qint64 active);
    /// The slots card's figure: running downloads over the larger of the limit and themselves.
    [[nodiscard]] static QString slotsValue(qint64 active, qint64 limit);
    /// The rows of the items that hold a slot, oldest first: the engine's list read from its end.
    [[nodiscard]] static QList<qsizetype> slotRows(const QList<DownloadItem> &items);

signals:
    void managerChanged();
    void itemsChanged();
    void speedChanged();
    void slotItemsChanged();

private:
    void count();
    /// Byte progress moves the slot bars only; counts stay.
    void progressChanged(int row);
    [[nodiscard]] DownloadSettings settings() const;

    QPointer<DownloadManager> m_manager;
    std::array<qint64, 6> m_filterCounts{};
    qint64 m_active = 0;
    qint64 m_queued = 0;
    qint64 m_completed = 0;
    /// Rows of the active items, oldest first; valid until the list next changes, which
    /// always counts afresh.
    QList<qsizetype> m_slotRows;
};
