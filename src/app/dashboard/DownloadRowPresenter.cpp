/*
 * Derives every text, tone, action and menu entry a download row shows from one stored
 * DownloadItem and a speed. The setters compare before storing and signal only on change.
 * Item-based properties re-read on itemChanged, speed-based ones on speedChanged, and the details
 * labels on expandedChanged. The static helpers take the item explicitly, so the same wording can
 * be computed without a presenter instance.
 */
#include "DownloadRowPresenter.h"

#include "Display.h"

#include <QDir>
#include <QLocale>
#include <QMetaEnum>
#include <QVariantMap>

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Decides whether Pause fits: the status is queued, or isActive() accepts it.
bool waitingOrActive(DownloadStatus status)
{
    return status == DownloadStatus::queued || status.isActive();
}

// One context-menu line. A default-built entry has an empty title and serves as a divider; its
// Pause action is unused.
struct MenuEntry
{
    QString title;
    RowActions::Action action = RowActions::Action::Pause;
    bool destructive = false;
};

// The order is: Pause for waiting or running items, Resume / Retry for paused or failed ones, Show
// in Folder once completed, then Copy Download Link, a divider and a destructive Remove. A paused
// item gives Resume / Retry, Copy Download Link, divider, Remove Download.
QList<MenuEntry> menuEntries(const DownloadItem &item)
{
    const DownloadStatus status = item.status;
    QList<MenuEntry> entries;
    if (waitingOrActive(status))
        entries.append({text("Pause"), RowActions::Action::Pause});
    if (status == DownloadStatus::paused || status == DownloadStatus::failed)
        entries.append({text("Resume / Retry"), RowActions::Action::Resume});
    if (status == DownloadStatus::completed)
        entries.append({text("Show in Folder"), RowActions::Action::Reveal});
    entries.append({text("Copy Download Link"), RowActions::Action::CopyLink});
    entries.append(MenuEntry{});
    entries.append({status == DownloadStatus::completed ? text("Remove from History") : text("Remove Download"),
                    RowActions::Action::Remove, true});
    return entries;
}

} // namespace

DownloadRowPresenter::DownloadRowPresenter(QObject *parent)
    : QObject(parent)
{
}

void DownloadRowPresenter::setItem(const QVariant &item)
{
    // A QVariant that holds no DownloadItem yields a default-constructed item, which then replaces
    // the current one if they differ.
    setItem(item.value<DownloadItem>());
}

void DownloadRowPresenter::setItem(const DownloadItem &item)
{
    if (item == m_item)
        return;
    m_item = item;
    emit itemChanged();
    // The time left depends on the bytes as much as on the speed.
    emit speedChanged();
}

void DownloadRowPresenter::setSpeed(double speed)
{
    if (speed == m_speed)
        return;
    m_speed = speed;
    emit speedChanged();
}

void DownloadRowPresenter::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    emit expandedChanged();
}

QString DownloadRowPresenter::itemId() const
{
    return m_item.id.toString(QUuid::WithoutBraces).toUpper();
}

QString DownloadRowPresenter::symbol() const
{
    return Display::symbol(m_item.filename);
}

QString DownloadRowPresenter::speedText() const
{
    return Display::speed(m_speed);
}

DownloadRowPresenter::DetailView DownloadRowPresenter::detailView() const
{
    // Video progress takes precedence over segments; an item with neither shows no detail.
    if (m_item.videoProgress)
        return DetailView::Video;
    return m_item.segments.isEmpty() ? DetailView::NoDetail : DetailView::Connections;
}

QVariant DownloadRowPresenter::videoProgress() const
{
    return m_item.videoProgress ? QVariant::fromValue(*m_item.videoProgress) : QVariant();
}

QString DownloadRowPresenter::primaryTitle() const
{
    if (waitingOrActive(m_item.status))
        return text("Pause ") + m_item.filename;
    if (m_item.status == DownloadStatus::completed)
        return text("Show in Folder");
    return text("Resume ") + m_item.filename;
}

QString DownloadRowPresenter::primarySymbol() const
{
    // Every status other than paused, failed and completed falls through to the pause symbol.
    switch (m_item.status) {
    case DownloadStatus::paused:
        return QStringLiteral("play.fill");
    case DownloadStatus::failed:
        return QStringLiteral("arrow.clockwise");
    case DownloadStatus::completed:
        return QStringLiteral("folder");
    default:
        return QStringLiteral("pause.fill");
    }
}

RowActions::Action DownloadRowPresenter::primaryAction() const
{
    if (waitingOrActive(m_item.status))
        return RowActions::Action::Pause;
    // Any status that is not waiting, running or completed, such as paused or failed, resumes.
    return m_item.status == DownloadStatus::completed ? RowActions::Action::Reveal : RowActions::Action::Resume;
}

QString DownloadRowPresenter::detailsTitle() const
{
    return m_expanded ? text("Hide details") : text("Show details");
}

QString DownloadRowPresenter::detailsSymbol() const
{
    return m_expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down");
}

QString DownloadRowPresenter::sourceLink() const
{
    // The link is shown in its encoded form, with characters outside the URL set percent-escaped.
    return QString::fromUtf8(m_item.source.toEncoded());
}

QString DownloadRowPresenter::addedText() const
{
    const QLocale locale;
    // The date uses a fixed month-day-year pattern with the locale's abbreviated month names. The
    // time follows the locale's short format.
    const QDateTime local = m_item.createdAt.toLocalTime();
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ")
        + locale.toString(local.time(), QLocale::ShortFormat);
}

QString DownloadRowPresenter::removeTitle() const
{
    return isCompleted() ? text("Remove from history") : text("Remove download");
}

QString DownloadRowPresenter::removeHelp() const
{
    return isCompleted() ? text("The saved file is kept.") : text("Removes the entry and its unfinished data.");
}

QVariantList DownloadRowPresenter::menu() const
{
    const QMetaEnum actions = QMetaEnum::fromType<RowActions::Action>();
    QVariantList entries;
    for (const MenuEntry &entry : menuEntries(m_item)) {
        // The key is the enumerator's name with its first letter lowered, so Action::CopyLink
        // becomes copyLink and a divider's unused Pause becomes pause.
        QString name = QString::fromLatin1(actions.valueToKey(static_cast<int>(entry.action)));
        name[0] = name[0].toLower();
        entries.append(QVariantMap{
            {QStringLiteral("separator"), entry.title.isEmpty()},
            {QStringLiteral("title"), entry.title},
            {QStringLiteral("action"), static_cast<int>(entry.action)},
            {QStringLiteral("name"), name},
            {QStringLiteral("destructive"), entry.destructive},
        });
    }
    return entries;
}

DownloadRowPresenter::Tone DownloadRowPresenter::tone(DownloadStatus status)
{
    // Queued and connecting read as secondary, paused as orange and failed as red. Every other
    // status, completed included, takes the accent.
    switch (status) {
    case DownloadStatus::queued:
    case DownloadStatus::connecting:
        return Tone::Secondary;
    case DownloadStatus::paused:
        return Tone::Orange;
    case DownloadStatus::failed:
        return Tone::Red;
    default:
        return Tone::Accent;
    }
}

QString DownloadRowPresenter::sourceText(const DownloadItem &item)
{
    // A video names its platform's raw value rather than the host of its link.
    if (item.video)
        return item.video->platform.rawValue();
    return item.source.host();
}

QString DownloadRowPresenter::sizeText(const DownloadItem &item)
{
    const QString done = Display::byteCount(item.downloadedBytes);
    // Without a known total, only the received bytes appear.
    if (!item.totalBytes)
        return done;
    return done + text(" of ") + Display::byteCount(*item.totalBytes);
}

QString DownloadRowPresenter::progressValue(const DownloadItem &item)
{
    if (!item.totalBytes)
        return Display::byteCount(item.downloadedBytes) + text(" received; total unknown");
    // The fraction is truncated, not rounded: a progress of 0.999 reads "99 percent".
    return QString::number(qint64(item.progress() * 100)) + text(" percent");
}

QString DownloadRowPresenter::stage(const DownloadItem &item)
{
    const bool video = item.video.has_value();
    switch (item.status) {
    case DownloadStatus::queued:
        return text("Waiting for an available download slot");
    case DownloadStatus::connecting:
        // An engine message, when present, replaces the default connecting line; assembling works
        // the same way.
        return item.message.value_or(video ? text("Reading video link…") : text("Connecting to server…"));
    case DownloadStatus::downloading:
        if (video)
            return item.video->output == VideoOutput::m4a ? text("Downloading audio")
                                                          : text("Downloading video and audio");
        // Zero or one segment both read as a single connection; three segments read "3
        // connections".
        if (item.segments.size() < 2)
            return text("Single connection");
        return QString::number(item.segments.size()) + text(" connections");
    case DownloadStatus::assembling:
        return item.message.value_or(video ? text("Preparing your finished media…")
                                           : text("Finishing and saving your file…"));
    case DownloadStatus::paused:
        return text("Paused");
    case DownloadStatus::failed:
        return text("Transfer interrupted — open details to see why");
    case DownloadStatus::completed:
        return {};
    }
    Q_UNREACHABLE();
}

QString DownloadRowPresenter::remainingText(const DownloadItem &item, double speed)
{
    // Time left appears only while downloading, and stays empty when Display::remaining gives no
    // estimate.
    if (item.status != DownloadStatus::downloading)
        return {};
    return Display::remaining(item, speed).value_or(QString());
}

QString DownloadRowPresenter::accessibleName(const DownloadItem &item, double speed)
{
    // Only a downloading item adds progress, speed and any known time left. A paused item reads
    // just its filename and status title.
    QStringList parts{item.filename, item.status.title()};
    if (item.status == DownloadStatus::downloading) {
        parts << progressValue(item) << Display::speed(speed);
        if (const QString left = remainingText(item, speed); !left.isEmpty())
            parts << left;
    }
    return parts.join(text(", "));
}

QString DownloadRowPresenter::savePath(const DownloadItem &item)
{
    // A recorded saved path takes precedence; otherwise the filename is joined to the target
    // directory.
    if (item.savedPath)
        return item.savedPath->toLocalFile();
    return QDir(item.directory.toLocalFile()).filePath(item.filename);
}

QString DownloadRowPresenter::formatText(const DownloadItem &item)
{
    if (!item.video)
        return {};
    const VideoOutput output = item.video->output;
    // M4A output shows its title alone; other outputs append " · " and the quality title.
    if (output == VideoOutput::m4a)
        return output.title();
    return output.title() + text(" · ") + item.video->quality.title;
}

QString DownloadRowPresenter::resumeSupport(const DownloadItem &item)
{
    // No line is shown for an item without segments or one already completed.
    if (item.segments.isEmpty() || item.status == DownloadStatus::completed)
        return {};
    // The stronger text needs both range support from the server and an ETag or Last-Modified
    // value to check the file version against.
    if (item.supportsRanges && (item.etag || item.lastModified))
        return text("Available; file version checked before resuming");
    return text("Transfer restarts when resumed");
}

QStringList DownloadRowPresenter::menuTitles(const DownloadItem &item)
{
    QStringList titles;
    for (const MenuEntry &entry : menuEntries(item))
        titles.append(entry.title.isEmpty() ? QStringLiteral("-") : entry.title);
    return titles;
}
