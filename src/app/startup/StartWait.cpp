/*
 * Runs the folder claim on a worker thread, so that the calling thread stays free to show a notice
 * while the claim waits. One stop source joins the two: quitting the notice requests a stop, and
 * `acquire` then ends its wait as `busy`. Only once the result is in does an owner call `listen`,
 * on the calling thread, because `acquire` leaves listening to the object's own thread.
 */
#include "StartWait.h"

#include "AppLog.h"

#include <QEventLoop>
#include <QQmlApplicationEngine>
#include <QTimer>

#include <cstdio>
#include <future>
#include <stop_token>

namespace {

const QUrl noticeWindow(QStringLiteral("qrc:/qt-project.org/imports/Orvella/App/qml/BusyNotice.qml"));
// A future cannot wake an event loop by itself, so the notice's loop looks at it this often.
constexpr auto answerPoll = std::chrono::milliseconds(100);

/// Shows the notice until `claim` is ready or the user quits, which asks `stop` to end the wait.
void showNotice(const std::future<SingleInstance::Claim> &claim, std::stop_source &stop)
{
    QQmlApplicationEngine engine;
    engine.load(noticeWindow);
    QEventLoop loop;
    // Without a window there is no quit path, and the loop ends only when the claim is ready.
    if (engine.rootObjects().isEmpty()) {
        qCWarning(appLog) << "the window saying that the running copy does not answer did not open";
    } else {
        qCDebug(appLog) << "the window says that the running copy does not answer";
        QObject::connect(engine.rootObjects().constFirst(), SIGNAL(quitRequested()), &loop, SLOT(quit()));
    }
    QTimer poll;
    // A zero wait only looks at the future; it never blocks the loop.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (claim.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            loop.quit();
    });
    poll.start(answerPoll);
    loop.exec();
    // Reached in both cases: after a finished claim the stop changes nothing, and after a quit it
    // ends the wait.
    stop.request_stop();
}

} // namespace

namespace StartWait {

SingleInstance::Claim claim(SingleInstance &instance, std::chrono::milliseconds patience,
                            std::chrono::milliseconds notice)
{
    std::stop_source stop;
    // The lambda holds `instance`, `patience` and `stop` by reference; this is sound because `get`
    // below waits for the worker before they go.
    std::future<SingleInstance::Claim> claim =
        std::async(std::launch::async, [&] { return instance.acquire(patience, stop.get_token()); });
    // With the default notice of three seconds, a claim that settles within one second never shows
    // the window.
    if (claim.wait_for(notice) != std::future_status::ready) {
        std::fputs("orvella: Orvella is already running on this data folder and does not answer; waiting for it\n",
                   stderr);
        showNotice(claim, stop);
    }
    const SingleInstance::Claim result = claim.get();
    if (result == SingleInstance::Claim::owner)
        instance.listen();
    return result;
}

} // namespace StartWait
