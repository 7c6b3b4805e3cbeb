/*
 * A check runs from the object's thread to a worker and back. `check` marks the updater as
 * checking, the worker fetches and parses the feed, and a queued lambda then clears the mark and
 * emits the report on the object's thread. `canCheckForUpdates` needs `start` to have run and no
 * check to be running. The automatic-check choice is read from QSettings on every call.
 */
#include "Updater.h"

#include "FeedRequest.h"
#include "UpdateFeed.h"
#include "errors/DescribedError.h"

#include <QMetaObject>
#include <QSettings>

#include <exception>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString automaticChecksKey = u"OVAutomaticallyChecksForUpdates"_s;

/// The newest release, or the sentence of the failure.
struct Outcome
{
    std::optional<UpdateFeed> feed;
    QString failure;
};

// Every exception, the one for a stop request included, becomes a failure sentence, so the worker
// never throws.
Outcome read(const QUrl &feed, std::stop_token stop)
{
    try {
        return {UpdateFeed::fromData(FeedRequest::fetch(feed, std::move(stop))), {}};
    } catch (...) {
        return {std::nullopt, DescribedError::describe(std::current_exception())};
    }
}

} // namespace

Updater::Updater(const QUrl &feed, const QString &currentVersion, QObject *parent)
    : QObject(parent)
    , m_feed(feed)
    , m_currentVersion(currentVersion)
{
}

Updater::~Updater() = default;

void Updater::start()
{
    m_started = true;
    emit canCheckForUpdatesChanged(canCheckForUpdates());
    if (automaticallyChecksForUpdates())
        check(false);
}

bool Updater::automaticallyChecksForUpdates() const
{
    // When the key is missing, automatic checks are off until the user turns them on.
    return QSettings().value(automaticChecksKey, false).toBool();
}

void Updater::setAutomaticallyChecksForUpdates(bool checks)
{
    if (checks == automaticallyChecksForUpdates())
        return;
    QSettings().setValue(automaticChecksKey, checks);
    emit automaticallyChecksForUpdatesChanged(checks);
}

void Updater::checkForUpdates()
{
    if (canCheckForUpdates())
        check(true);
}

void Updater::check(bool userInitiated)
{
    setChecking(true);
    // Moving a new jthread in over the old one requests a stop on it and joins it. The old worker
    // has already posted its result, so the join is short. The feed is copied into the lambda, so
    // the worker never reads `m_feed`.
    m_worker = std::jthread([this, feed = m_feed, userInitiated](std::stop_token stop) {
        const Outcome outcome = read(feed, stop);
        // A stop requested during the fetch, as the jthread's destruction does, ends the worker
        // without posting anything to the object.
        if (stop.stop_requested())
            return;
        QMetaObject::invokeMethod(
            this,
            [this, outcome, userInitiated] {
                setChecking(false);
                // A newer release is reported for any check, with the page, which may be empty if
                // the feed's page was not HTTPS. For an automatic check, "up to date" and failure
                // are silent.
                if (outcome.feed && outcome.feed->isNewerThan(m_currentVersion)) {
                    emit reported(
                        u"A new version of Orvella is available"_s,
                        u"Orvella %1 is available. You have %2."_s.arg(outcome.feed->version, m_currentVersion),
                        outcome.feed->page);
                } else if (userInitiated && outcome.feed) {
                    emit reported(u"You’re up to date"_s,
                                  u"Orvella %1 is the newest version available."_s.arg(m_currentVersion), {});
                } else if (userInitiated) {
                    emit reported(u"Could not check for updates"_s, outcome.failure, {});
                }
            },
            Qt::QueuedConnection);
    });
}

void Updater::setChecking(bool checking)
{
    // The guard sends the change signal only when the flag really changes.
    if (m_checking == checking)
        return;
    m_checking = checking;
    emit canCheckForUpdatesChanged(canCheckForUpdates());
}
