#pragma once

#include "RowActions.h"
#include "records/DownloadItem.h"

#include <QObject>
#include <QVariant>
#include <QtQmlIntegration>

/// Everything one download row shows, derived from its item and speed: texts, the tones of
/// its badge and bar, its buttons, its details pane and its context menu. The row lays them out.
class DownloadRowPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// The row's `DownloadItem`, as the list model's `item` role gives it.
    Q_PROPERTY(QVariant item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)

    Q_PROPERTY(QString itemId READ itemId NOTIFY itemChanged)
    Q_PROPERTY(QString filename READ filename NOTIFY itemChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY itemChanged)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY itemChanged)
    /// The badge's and the bar's colour.
    Q_PROPERTY(Tone tone READ tone NOTIFY itemChanged)
    Q_PROPERTY(bool isDownloading READ isDownloading NOTIFY itemChanged)
    Q_PROPERTY(bool isActive READ isActive NOTIFY itemChanged)
    Q_PROPERTY(bool isCompleted READ isCompleted NOTIFY itemChanged)
    Q_PROPERTY(QString sourceText READ sourceText NOTIFY itemChanged)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY itemChanged)
    Q_PROPERTY(QString speedText READ speedText NOTIFY speedChanged)
    Q_PROPERTY(double progress READ progress NOTIFY itemChanged)
    Q_PROPERTY(QString progressValue READ progressValue NOTIFY itemChanged)
    Q_PROPERTY(QString stage READ stage NOTIFY itemChanged)
    /// Empty when no time left is shown.
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY speedChanged)
    /// What a screen reader says for the row: what a sighted user reads in it at a glance.
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY speedChanged)
    /// What stands under the stage line.
    Q_PROPERTY(DetailView detailView READ detailView NOTIFY itemChanged)
    /// The item's `VideoProgress`, for the stream view.
    Q_PROPERTY(QVariant videoProgress READ videoProgress NOTIFY itemChanged)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY itemChanged)
    Q_PROPERTY(QString primarySymbol READ primarySymbol NOTIFY itemChanged)
    /// Pause, Resume or Reveal.
    Q_PROPERTY(RowActions::Action primaryAction READ primaryAction NOTIFY itemChanged)
    Q_PROPERTY(QString detailsTitle READ detailsTitle NOTIFY expandedChanged)
    Q_PROPERTY(QString detailsSymbol READ detailsSymbol NOTIFY expandedChanged)
    Q_PROPERTY(QString sourceLink READ sourceLink NOTIFY itemChanged)
    Q_PROPERTY(QString savePath READ savePath NOTIFY itemChanged)
    Q_PROPERTY(QString addedText READ addedText NOTIFY itemChanged)
    /// Empty when the pane has no "Format" line.
    Q_PROPERTY(QString formatText READ formatText NOTIFY itemChanged)
    /// Empty when the pane has no "Resume support" line.
    Q_PROPERTY(QString resumeSupport READ resumeSupport NOTIFY itemChanged)
    Q_PROPERTY(QString message READ message NOTIFY itemChanged)
    Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY itemChanged)
    Q_PROPERTY(QString removeTitle READ removeTitle NOTIFY itemChanged)
    Q_PROPERTY(QString removeHelp READ removeHelp NOTIFY itemChanged)
    /// Entries of `title`, `action` (a RowActions::Action), `name` (the action's key, for the item's
    /// object name) and `destructive`; a divider is an entry with `separator` true.
    Q_PROPERTY(QVariantList menu READ menu NOTIFY itemChanged)
    /// The completed status's value, for the final summary's views.
    Q_PROPERTY(int completedStatus READ completedStatus CONSTANT)

public:
    /// Named after the palette's colours.
    enum Tone { Secondary, Accent, Orange, Red };
    Q_ENUM(Tone)
    enum DetailView { NoDetail, Connections, Video };
    Q_ENUM(DetailView)

    explicit DownloadRowPresenter(QObject *parent = nullptr);

    [[nodiscard]] QVariant item() const { return QVariant::fromValue(m_item); }
    void setItem(const QVariant &item);
    void setItem(const DownloadItem &item);
    [[nodiscard]] double speed() const { return m_speed; }
    void setSpeed(double speed);
    [[nodiscard]] bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    [[nodiscard]] QString itemId() const;
    [[nodiscard]] QString filename() const { return m_item.filename; }
    [[nodiscard]] QString symbol() const;
    [[nodiscard]] QString statusTitle() const { return m_item.status.title(); }
    [[nodiscard]] Tone tone() const { return tone(m_item.status); }
    [[nodiscard]] bool isDownloading() const { return m_item.status == DownloadStatus::downloading; }
    [[nodiscard]] bool isActive() const { return m_item.status.isActive(); }
    [[nodiscard]] bool isCompleted() const { return m_item.status == DownloadStatus::completed; }
    [[nodiscard]] QString sourceText() const { return sourceText(m_item); }
    [[nodiscard]] QString sizeText() const { return sizeText(m_item); }
    [[nodiscard]] QString speedText() const;
    [[nodiscard]] double progress() const { return m_item.progress(); }
    [[nodiscard]] QString progressValue() const { return progressValue(m_item); }
    [[nodiscard]] QString stage() const { return stage(m_item); }
    [[nodiscard]] QString remainingText() const { return remainingText(m_item, m_speed); }
    [[nodiscard]] QString accessibleName() const { return accessibleName(m_item, m_speed); }
    [[nodiscard]] DetailView detailView() const;
    [[nodiscard]] QVariant videoProgress() const;
    [[nodiscard]] QString primaryTitle() const;
    [[nodiscard]] QString primarySymbol() const;
    [[nodiscard]] RowActions::Action primaryAction() const;
    [[nodiscard]] QString detailsTitle() const;
    [[nodiscard]] QString detailsSymbol() const;
    [[nodiscard]] QString sourceLink() const;
    [[nodiscard]] QString savePath() const { return savePath(m_item); }
    [[nodiscard]] QString addedText() const;
    [[nodiscard]] QString formatText() const { return formatText(m_item); }
    [[nodiscard]] QString resumeSupport() const { return resumeSupport(m_item); }
    [[nodiscard]] QString message() const { return m_item.message.value_or(QString()); }
    [[nodiscard]] bool messageIsError() const { return m_item.status == DownloadStatus::failed; }
    [[nodiscard]] QString removeTitle() const;
    [[nodiscard]] QString removeHelp() const;
    [[nodiscard]] QVariantList menu() const;
    [[nodiscard]] static int completedStatus() { return DownloadStatus::completed; }

    [[nodiscard]] static Tone tone(DownloadStatus status);
    [[nodiscard]] static QString sourceText(const DownloadItem &item);
    [[nodiscard]] static QString sizeText(const DownloadItem &item);
    [[nodiscard]] static QString progressValue(const DownloadItem &item);
    [[nodiscard]] static QString stage(const DownloadItem &item);
    [[nodiscard]] static QString remainingText(const DownloadItem &item, double speed);
    /// The file name and status, and for a running download its progress, speed and time left,
    /// as the row shows them, one after the other.
    [[nodiscard]] static QString accessibleName(const DownloadItem &item, double speed);
    [[nodiscard]] static QString savePath(const DownloadItem &item);
    [[nodiscard]] static QString formatText(const DownloadItem &item);
    [[nodiscard]] static QString resumeSupport(const DownloadItem &item);
    /// The context menu's titles in order; a divider reads "-".
    [[nodiscard]] static QStringList menuTitles(const DownloadItem &item);

signals:
    void itemChanged();
    void speedChanged();
    void expandedChanged();

private:
    DownloadItem m_item;
    double m_speed = 0;
    bool m_expanded = false;
};
