/*
 * Backs the preferences sheet: it reads which video tools are missing when built and rereads that
 * list each time its window is shown, signalling only when the list really changes. The status and
 * caption texts are derived from that list alone. componentComplete looks for the window through
 * the parent chain, so the model must already be parented by then.
 */
#include "PreferencesModel.h"

#include "ApplicationFolder.h"
#include "DesktopOpener.h"
#include "video/VideoTools.h"

#include <QEvent>
#include <QWindow>
#include <QDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

/// The maker's web site, named where the helpers must be reinstalled from.
const QString makerDomain = u"orvella.app"_s;

} // namespace

PreferencesModel::PreferencesModel(QObject *parent)
    : QObject(parent)
    , m_missing(VideoTools::missing())
    , m_version(ApplicationFolder::version(ApplicationFolder::info()))
{
}

QString PreferencesModel::toolsStatus(const QStringList &missing)
{
    // An empty list means every tool is present.
    return missing.isEmpty() ? u"Ready"_s : u"Setup needed"_s;
}

QString PreferencesModel::toolsCaption(const QStringList &missing)
{
    if (missing.isEmpty()) {
        return u"Paste a public video link in New Download. Orvella detects it automatically and shows the "
               "available quality options. MP4 video and M4A audio are supported."_s;
    }
    return u"Some included video tools are missing. Reinstall Orvella from "_s + makerDomain
        + u", or contact support for help. Your download history will be kept."_s;
}

void PreferencesModel::refreshTools()
{
    const QStringList missing = VideoTools::missing();
    if (missing == m_missing)
        return;
    m_missing = missing;
    emit missingChanged();
}

void PreferencesModel::openLicenses(DownloadManager *manager) const
{
    const QString resources = ApplicationFolder::resource({});
    // The Licenses folder is opened only when the application's resource folder exists; otherwise
    // nothing happens.
    if (QDir(resources).exists())
        DesktopOpener::open(QUrl::fromLocalFile(ApplicationFolder::resource(u"Licenses"_s)), manager);
}

void PreferencesModel::componentComplete()
{
    // Walks up to the nearest enclosing QWindow; with none, the tools are read only once, at
    // construction.
    for (QObject *owner = parent(); owner; owner = owner->parent()) {
        if (QWindow *window = qobject_cast<QWindow *>(owner)) {
            window->installEventFilter(this);
            return;
        }
    }
}

bool PreferencesModel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show)
        refreshTools();
    // The event is passed on unfiltered, so the window still handles its own Show.
    return QObject::eventFilter(watched, event);
}
