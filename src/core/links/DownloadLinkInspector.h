#pragma once

#include "links/DetectedDownloadLink.h"
#include "links/DownloadLinkResolver.h"
#include "links/DownloadLinkState.h"
#include "links/WorkerReaper.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <mutex>
#include <thread>
#include <variant>

/// Checks the link the user is typing into the new-download sheet and publishes the outcome.
///
/// Every edit cancels the check in flight, and a check started by typing waits for a pause
/// in the typing before it resolves the link on a worker thread. Only the newest request can
/// change `state`: a result is dropped when its check was cancelled or a newer request has
/// replaced it, even when it succeeded. Used on the main thread only.
class DownloadLinkInspector : public QObject
{
    Q_OBJECT

public:
    explicit DownloadLinkInspector(DownloadLinkResolver resolver, QObject *parent = nullptr);
    /// Cancels the check still running and leaves its worker to the reaper, without waiting.
    ~DownloadLinkInspector() override;

    [[nodiscard]] const DownloadLinkState &state() const { return m_state; }
    /// The trimmed text of the latest update, also when it was empty or no link.
    [[nodiscard]] const QString &input() const { return m_input; }

    /// Starts a check of `text`: after a pause in typing, or at once when `immediately`.
    void update(const QString &text, bool immediately);
    /// Stops any check and returns to `empty`.
    void cancel();

signals:
    void stateChanged();

private:
    /// A resolved link, or the sentence of the failure.
    using Outcome = std::variant<DetectedDownloadLink, QString>;

    /// The inspector as its workers may reach it: not at all once it is gone.
    struct Mailbox
    {
        explicit Mailbox(DownloadLinkInspector *owner)
            : inspector(owner)
        {
        }

        std::mutex mutex;
        /// Cleared by the destructor; a worker posts to it only under the mutex.
        DownloadLinkInspector *inspector;
    };

    void startCheck();
    void finishCheck(const QUuid &requestID, const Outcome &outcome);
    void releaseWorker();
    void setState(DownloadLinkState state);

    DownloadLinkResolver m_resolver;
    DownloadLinkState m_state;
    QString m_input;
    /// The pause in typing that the pending check waits out.
    QTimer m_pause;
    /// The link of the pending check.
    QUrl m_link;
    /// The latest request; renewed by every cancel, so a late result can tell it is stale.
    QUuid m_requestID = QUuid::createUuid();
    std::shared_ptr<Mailbox> m_mailbox = std::make_shared<Mailbox>(this);
    /// Created before the first worker, so it outlives every inspector.
    WorkerReaper &m_reaper = WorkerReaper::shared();
    /// The worker of the current check, if one runs; any other was cancelled and handed to the reaper.
    std::jthread m_worker;
};
