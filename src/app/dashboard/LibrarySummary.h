#pragma once

#include "DownloadFilter.h"
#include "engine/DownloadManager.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration>

#include <array>
#include <vector>

/// The figures the dashboard shows about the whole library, whatever the filter and search:
/// the sidebar counts, the header's subtitle, the metric cards, the panel's clear button and
/// the footer.
class LibrarySummary : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DownloadManager *manager READ manager WRITE setManager NOTIFY managerChanged)
    /// One entry per filter, in the sidebar's order: `key`, `title`, `symbol`.
    Q_PROPERTY(QVariantList filters READ filters CONSTANT)
    /// Each filter's count, in the same order; apart from the entries, so that a count that
    /// moves changes one figure instead of rebuilding the sidebar's rows.
    Q_PROPERTY(QVariantList counts READ counts NOTIFY itemsChanged)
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

    [[nodiscard]] static QVariantList filters();
    [[nodiscard]] QVariantList counts() const;
    [[nodiscard]] bool canPauseAll() const { return filterCount(DownloadFilter::queued) + activeCount() > 0; }
    [[nodiscard]] bool hasCompleted() const { return filterCount(DownloadFilter::completed) > 0; }
    [[nodiscard]] bool isActive() const { return activeCount() > 0; }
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
    /// The rows of the items that hold a slot, oldest first: the statuses of the engine's
    /// list, row for row, read from its end; `active` of them hold one.
    [[nodiscard]] static QList<qsizetype> slotRows(const std::vector<DownloadStatus> &statuses, qint64 active);

signals:
    void managerChanged();
    void itemsChanged();
    void speedChanged();
    void slotItemsChanged();

private:
    /// Counts the whole list afresh: a new engine, or a list changed beyond single rows.
    void count();
    void inserted(int row);
    void removed(int row);
    void rowChanged(int row, DownloadManager::ItemChanges changes);
    /// Counts rows `first` to `last` again, from the statuses they had to the ones they have.
    void recount(int first, int last);
    /// Finds the slot rows and tells the views of the counts when they moved, and of the
    /// slots when an active item came, went or changed.
    void settle(bool slotsTouched);
    [[nodiscard]] qint64 filterCount(DownloadFilter filter) const;
    [[nodiscard]] qint64 activeCount() const { return filterCount(DownloadFilter::active); }
    [[nodiscard]] DownloadSettings settings() const;

    QPointer<DownloadManager> m_manager;
    /// Each row's status as last counted, so that a change costs its own rows and never a
    /// walk of the whole library.
    std::vector<DownloadStatus> m_statuses;
    std::array<qint64, std::tuple_size_v<decltype(DownloadStatus::allCases)>> m_statusCounts{};
    /// The filter counts the views last heard of.
    std::array<qint64, std::tuple_size_v<decltype(DownloadFilter::allCases)>> m_shownCounts{};
    /// Rows of the active items, oldest first.
    QList<qsizetype> m_slotRows;
};
