#include "links/DownloadLinkInspector.h"

#include "errors/DescribedError.h"

#include <QMetaObject>

#include <chrono>
#include <exception>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

/// Long enough for a pause in typing, short enough to feel immediate.
constexpr auto typingPause = 650ms;

const QString invalidLinkText = u"Paste one complete HTTP or HTTPS link."_s;

/// Resolves `link`, turning any failure into its sentence.
std::variant<DetectedDownloadLink, QString> outcomeOf(const DownloadLinkResolver &resolver, const QUrl &link,
                                                      std::stop_token stop)
{
    try {
        return resolver.resolve(link, std::move(stop));
    } catch (...) {
        return DescribedError::describe(std::current_exception());
    }
}

DownloadLinkState stateFor(const std::variant<DetectedDownloadLink, QString> &outcome)
{
    if (const auto *link = std::get_if<DetectedDownloadLink>(&outcome))
        return DownloadLinkState::ready(*link);
    return DownloadLinkState::failed(std::get<QString>(outcome));
}

} // namespace

DownloadLinkInspector::DownloadLinkInspector(DownloadLinkResolver resolver, QObject *parent)
    : QObject(parent)
    , m_resolver(std::move(resolver))
{
    m_pause.setSingleShot(true);
    m_pause.setTimerType(Qt::PreciseTimer);
    m_pause.setInterval(typingPause);
    connect(&m_pause, &QTimer::timeout, this, &DownloadLinkInspector::startCheck);
}

DownloadLinkInspector::~DownloadLinkInspector()
{
    {
        std::lock_guard lock(m_mailbox->mutex);
        m_mailbox->inspector = nullptr;
    }
    // A worker may take seconds to stop its helper: joining it here would freeze the window.
    releaseWorker();
}

void DownloadLinkInspector::update(const QString &text, bool immediately)
{
    cancel();
    m_input = text.trimmed();
    if (m_input.isEmpty())
        return;
    const std::optional<QUrl> link = DownloadLinkResolver::url(m_input);
    if (!link) {
        setState(DownloadLinkState::failed(invalidLinkText));
        return;
    }
    setState(DownloadLinkState::checking());
    m_link = *link;
    if (immediately)
        startCheck();
    else
        m_pause.start();
}

void DownloadLinkInspector::cancel()
{
    m_pause.stop();
    releaseWorker();
    m_requestID = QUuid::createUuid();
    if (m_state.kind != DownloadLinkState::Kind::empty)
        setState(DownloadLinkState::empty());
}

void DownloadLinkInspector::startCheck()
{
    // Every update cancels first, so no worker runs here any more.
    // The worker never holds the inspector itself, which may be gone before the worker ends.
    m_worker = std::jthread(
        [mailbox = m_mailbox, requestID = m_requestID, resolver = m_resolver, link = m_link](std::stop_token stop) {
            Outcome outcome = outcomeOf(resolver, link, stop);
            std::lock_guard lock(mailbox->mutex);
            if (stop.stop_requested() || !mailbox->inspector)
                return;
            // Queued to the inspector, so it is dropped if the inspector goes before it runs.
            QMetaObject::invokeMethod(
                mailbox->inspector,
                [inspector = mailbox->inspector, requestID, outcome = std::move(outcome)] {
                    inspector->finishCheck(requestID, outcome);
                },
                Qt::QueuedConnection);
        });
}

void DownloadLinkInspector::finishCheck(const QUuid &requestID, const Outcome &outcome)
{
    // Every cancel hands the worker away and renews the identity: a resolution may finish
    // without noticing its cancellation.
    if (!m_worker.joinable() || requestID != m_requestID)
        return;
    releaseWorker();
    setState(stateFor(outcome));
}

void DownloadLinkInspector::releaseWorker()
{
    if (m_worker.joinable())
        m_reaper.reap(std::move(m_worker));
}

void DownloadLinkInspector::setState(DownloadLinkState state)
{
    m_state = std::move(state);
    emit stateChanged();
}
