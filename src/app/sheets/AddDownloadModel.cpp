/*
 * Holds the new-download sheet's state and turns its link inspector's state into what the sheet
 * shows. Every edit of the link (setLink, paste, offerLink) ends in changeLink or a direct
 * inspector update, and changeLink clears the file name, quality, output and error first. Each
 * derived property reads result(), which yields a link only when the inspector is ready for the
 * field's current trimmed text. The inspector's stateChanged is forwarded as viewChanged and
 * qualityIndexChanged so the view rereads them. activatePrimary either submits to the manager or
 * asks for an immediate check; a failed add fills error instead of emitting added.
 */
#include "AddDownloadModel.h"

#include "AppLog.h"

#include "NewDownloadRules.h"
#include "engine/DownloadManager.h"
#include "errors/DescribedError.h"
#include "records/VideoQuality.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QVariantMap>

#include <exception>

using namespace Qt::StringLiterals;

AddDownloadModel::AddDownloadModel(QObject *parent)
    : QObject(parent)
    , m_quality(VideoQuality::best().id)
{
    // The default resolver; setResolver can be called again later and replaces the inspector built
    // here.
    setResolver(DownloadLinkResolver(VideoService()));
}

AddDownloadModel::~AddDownloadModel() = default;

void AddDownloadModel::setResolver(DownloadLinkResolver resolver)
{
    // The previous inspector is destroyed here and Qt drops its connections with it, so only the
    // new inspector's state reaches the view.
    m_inspector = std::make_unique<DownloadLinkInspector>(std::move(resolver));
    connect(m_inspector.get(), &DownloadLinkInspector::stateChanged, this, &AddDownloadModel::viewChanged);
    // qualityIndex also depends on the video's list of qualities, so it must be renotified when
    // the inspector's state changes, not only when m_quality does.
    connect(m_inspector.get(), &DownloadLinkInspector::stateChanged, this, &AddDownloadModel::qualityIndexChanged);
}

void AddDownloadModel::setManager(DownloadManager *manager)
{
    if (m_manager == manager)
        return;
    m_manager = manager;
    emit managerChanged();
    // Each new manager overwrites the folder with its default, even one chosen before; an empty
    // default is skipped by setDirectory.
    if (manager)
        setDirectory(manager->settings().directory);
}

void AddDownloadModel::setLink(const QString &link)
{
    if (m_link == link)
        return;
    // Marked before the link changes, so a later offerLink refuses to overwrite what the user
    // typed.
    markEdited();
    changeLink(link);
}

void AddDownloadModel::markEdited()
{
    if (m_edited)
        return;
    m_edited = true;
    emit editedChanged();
}

void AddDownloadModel::changeLink(const QString &link)
{
    m_link = link;
    emit linkChanged();
    // Choices made for the previous link may not fit the new one; each setter signals only if its
    // value really changes.
    setFilename({});
    setQuality(VideoQuality::best().id);
    setOutput(VideoOutput::mp4);
    setError(std::nullopt);
    // false lets the inspector wait for the typing pause; putPasted and activatePrimary pass true
    // to check at once.
    m_inspector->update(link, false);
    // result() compares against m_link, so a changed link hides the old result even before the
    // inspector reacts.
    emit viewChanged();
}

void AddDownloadModel::setFilename(const QString &filename)
{
    if (m_filename == filename)
        return;
    m_filename = filename;
    emit filenameChanged();
}

void AddDownloadModel::setDirectory(const QUrl &directory)
{
    // An empty URL is ignored, so nothing can clear a folder once one is set.
    if (m_directory == directory || directory.isEmpty())
        return;
    m_directory = directory;
    emit directoryChanged();
}

QString AddDownloadModel::directoryPath() const
{
    // Local folders show cleaned ("/home/a/../b/" shows as "/home/b"); any other URL shows in
    // full.
    return m_directory.isLocalFile() ? QDir::cleanPath(m_directory.toLocalFile()) : m_directory.toString();
}

void AddDownloadModel::setStart(bool start)
{
    if (m_start == start)
        return;
    m_start = start;
    emit startChanged();
    // The primary button's title depends on start.
    emit viewChanged();
}

void AddDownloadModel::setQuality(const QString &quality)
{
    if (m_quality == quality)
        return;
    m_quality = quality;
    emit qualityChanged();
    emit qualityIndexChanged();
}

int AddDownloadModel::outputIndex() const
{
    // mp4 maps to 0 and every other output to 1.
    return m_output == VideoOutput::mp4 ? 0 : 1;
}

void AddDownloadModel::setOutputIndex(int index)
{
    // Indexes outside allCases are ignored, leaving the output unchanged.
    if (index >= 0 && index < int(VideoOutput::allCases.size()))
        setOutput(VideoOutput::allCases[std::size_t(index)]);
}

void AddDownloadModel::setOutput(VideoOutput output)
{
    if (m_output == output)
        return;
    m_output = output;
    emit outputChanged();
}

QStringList AddDownloadModel::outputTitles()
{
    QStringList titles;
    for (const VideoOutput output : VideoOutput::allCases)
        titles.append(output.title());
    return titles;
}

void AddDownloadModel::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    emit errorChanged();
}

std::optional<DetectedDownloadLink> AddDownloadModel::result() const
{
    // A result the inspector holds for an earlier text is dropped, so a stale detection never
    // shows.
    return NewDownloadRules::result(m_inspector->state(), m_inspector->input(), m_link);
}

bool AddDownloadModel::checking() const
{
    return m_inspector->state().kind == DownloadLinkState::Kind::checking;
}

QString AddDownloadModel::failure() const
{
    const DownloadLinkState &state = m_inspector->state();
    return state.kind == DownloadLinkState::Kind::failed ? state.message : QString();
}

AddDownloadModel::ResultKind AddDownloadModel::resultKind() const
{
    const std::optional<DetectedDownloadLink> link = result();
    if (!link)
        return ResultKind::NoResult;
    // Any kind other than file counts as Video.
    return link->kind() == DetectedDownloadLink::Kind::file ? ResultKind::File : ResultKind::Video;
}

QString AddDownloadModel::fileName() const
{
    const std::optional<DetectedDownloadLink> link = result();
    return link && link->file() ? NewDownloadRules::fileName(*link->file()) : QString();
}

QString AddDownloadModel::fileDetails() const
{
    const std::optional<DetectedDownloadLink> link = result();
    return link && link->file() ? NewDownloadRules::fileDetails(*link->file()) : QString();
}

QString AddDownloadModel::videoTitle() const
{
    const std::optional<DetectedDownloadLink> link = result();
    return link && link->video() ? link->video()->title : QString();
}

QString AddDownloadModel::videoDetails() const
{
    const std::optional<DetectedDownloadLink> link = result();
    return link && link->video() ? NewDownloadRules::videoDetails(*link->video()) : QString();
}

QString AddDownloadModel::platformName() const
{
    const std::optional<DetectedDownloadLink> link = result();
    return link && link->video() ? link->video()->platform.rawValue() : QString();
}

QUrl AddDownloadModel::thumbnail() const
{
    const std::optional<DetectedDownloadLink> link = result();
    return link && link->video() ? link->video()->thumbnail.value_or(QUrl()) : QUrl();
}

QVariantList AddDownloadModel::qualities() const
{
    QVariantList entries;
    const std::optional<DetectedDownloadLink> link = result();
    if (!link || !link->video())
        return entries;
    for (const VideoQuality &quality : link->video()->qualities)
        entries.append(QVariantMap{{u"id"_s, quality.id}, {u"title"_s, quality.title}});
    return entries;
}

int AddDownloadModel::qualityIndex() const
{
    const std::optional<DetectedDownloadLink> link = result();
    if (!link || !link->video())
        return -1;
    const QList<VideoQuality> &qualities = link->video()->qualities;
    for (qsizetype index = 0; index < qualities.size(); ++index) {
        // Still -1 below when the chosen id, such as the one set on every link change, is not
        // among the video's qualities.
        if (qualities[index].id == m_quality)
            return int(index);
    }
    return -1;
}

QString AddDownloadModel::primaryTitle() const
{
    return NewDownloadRules::primaryTitle(result().has_value(), m_inspector->state().kind, m_start);
}

bool AddDownloadModel::primaryEnabled() const
{
    // Depends on the inspector's kind and the raw link only, not on whether a result exists.
    return NewDownloadRules::primaryEnabled(m_inspector->state().kind, m_link);
}

void AddDownloadModel::paste()
{
    const QString pasted = QGuiApplication::clipboard()->text();
    // An empty clipboard changes nothing, not even the edited flag.
    if (pasted.isEmpty())
        return;
    markEdited();
    putPasted(pasted);
}

bool AddDownloadModel::offerLink(const QString &link)
{
    // Once the user has typed or pasted, a handed link never overwrites the field.
    if (m_edited)
        return false;
    qCDebug(appLog) << "the new-download sheet takes the handed link" << link;
    putPasted(link);
    return true;
}

void AddDownloadModel::putPasted(const QString &pasted)
{
    const QString text = pasted.trimmed();
    // Same trimmed text (pasting " a " while the field holds "a") would change nothing in
    // changeLink, so the inspector is asked to check again at once.
    if (text != m_link)
        changeLink(text);
    else
        m_inspector->update(text, true);
}

void AddDownloadModel::activatePrimary()
{
    if (!primaryEnabled())
        return;
    if (const std::optional<DetectedDownloadLink> link = result())
        submit(*link);
    else
        m_inspector->update(m_link, true);
}

void AddDownloadModel::submit(const DetectedDownloadLink &link)
{
    // Without a manager the call does nothing and shows no error.
    if (!m_manager)
        return;
    try {
        if (const VideoInfo *video = link.video()) {
            // chosenQuality falls back to the best quality when m_quality is not among the
            // video's.
            m_manager->addVideo(*video, NewDownloadRules::chosenQuality(*video, m_quality), m_output, m_filename,
                                m_directory, m_start);
        } else {
            // Plain files ignore the chosen quality and output; the URL is passed in its encoded
            // form.
            m_manager->add(QString::fromUtf8(link.file()->url.toEncoded()), m_filename, m_directory, m_start);
        }
    } catch (...) {
        // Any exception from the manager becomes the error line; added is not emitted, so the
        // sheet stays open.
        setError(DescribedError::describe(std::current_exception()));
        return;
    }
    emit added();
}

void AddDownloadModel::cancel()
{
    m_inspector->cancel();
}
