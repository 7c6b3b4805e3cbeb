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
    // Every worker is asked to stop before the first join, so they wind down together.
    stopWorkers();
    m_workers.clear();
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
    stopWorkers();
    m_requestID = QUuid::createUuid();
    if (m_state.kind != DownloadLinkState::Kind::empty)
        setState(DownloadLinkState::empty());
}

void DownloadLinkInspector::startCheck()
{
    const QUuid requestID = m_requestID;
    // The worker only posts to this object, which outlives it: the destructor joins it.
    m_workers.emplace(requestID, std::jthread([this, requestID, resolver = m_resolver, link = m_link](
                                                  std::stop_token stop) {
        Outcome outcome = outcomeOf(resolver, link, std::move(stop));
        QMetaObject::invokeMethod(
            this, [this, requestID, outcome = std::move(outcome)] { finishCheck(requestID, outcome); },
            Qt::QueuedConnection);
    }));
}

void DownloadLinkInspector::finishCheck(const QUuid &requestID, const Outcome &outcome)
{
    const auto worker = m_workers.find(requestID);
    // Cancelled at any time up to now: a resolution may finish without noticing its cancellation.
    const bool cancelled = worker->second.get_stop_token().stop_requested();
    // Its result is handed over, so the join only waits for the thread to return.
    m_workers.erase(worker);
    if (cancelled || requestID != m_requestID)
        return;
    setState(stateFor(outcome));
}

void DownloadLinkInspector::stopWorkers()
{
    for (auto &[requestID, worker] : m_workers)
        worker.request_stop();
}

void DownloadLinkInspector::setState(DownloadLinkState state)
{
    m_state = std::move(state);
    emit stateChanged();
}
