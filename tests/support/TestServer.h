#pragma once

#include "RecordedRequest.h"
#include "ServedFile.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

struct ResponsePlan;

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

/// An HTTP/1.1 server on 127.0.0.1 for tests: it listens on an ephemeral port from
/// construction to destruction, on a thread of its own, answers each path as a `ServedFile`
/// says, and records every GET and HEAD it receives. Safe to configure while it serves.
///
/// Left to the underlying library: a "Range" it cannot parse (such as bytes=5-3) gets a bare
/// 416 and is not recorded, and several ranges in one request get the library's multipart
/// Content-Type over the whole body.
class TestServer
{
public:
    /// Binds to 127.0.0.1 on a free port and starts serving; every path answers 404 until served.
    /// An idle connection stays open `keepAlive` for a next request, and holds up the destructor
    /// as long unless the client closes it.
    explicit TestServer(std::chrono::seconds keepAlive = std::chrono::seconds(1));
    /// Stops serving, ends bodies still being sent (slow ones included) and joins the thread.
    /// A client that has stopped reading holds it up to the library's 5 s write time-out.
    ~TestServer();

    /// Stops serving, as a server that goes down does: connections to the port are refused.
    void stop();
    /// Serves again on the same port, with the same answers, after `stop`.
    void restart();

    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    /// From the next request on, `path` is answered as `file` says (after any pending `serveNext`).
    void serve(const QString &path, const ServedFile &file);
    /// The next `times` requests to `path` are answered as `file` says, then `serve` resumes.
    void serveNext(const QString &path, int times, const ServedFile &file);

    [[nodiscard]] quint16 port() const { return m_port; }
    /// "http://127.0.0.1:<port><path>".
    [[nodiscard]] QUrl url(const QString &path) const;

    /// Every request received so far, in order of arrival.
    [[nodiscard]] QList<RecordedRequest> requests() const;
    /// The requests received so far for `path`, in order of arrival.
    [[nodiscard]] QList<RecordedRequest> requests(const QString &path) const;
    /// Forgets the requests received so far.
    void clearRequests();
    /// Waits until at least `count` requests for `path` have arrived; false when `timeout` passes first.
    [[nodiscard]] bool waitForRequests(const QString &path, qsizetype count,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

    /// `size` deterministic pseudo-random bytes; a shorter body is a prefix of a longer one.
    [[nodiscard]] static QByteArray patternBody(qint64 size);

private:
    /// What a path answers: one-off answers first, then the standing one.
    struct Route
    {
        std::optional<ServedFile> standing;
        std::deque<ServedFile> pending;

        /// The answer for the next request: the first pending one, else the standing one.
        std::optional<ServedFile> take();
    };

    /// Serves on `port` of 127.0.0.1, a free one when 0.
    void listen(quint16 port);
    void handle(const httplib::Request &request, httplib::Response &response);
    /// Records `request` and takes the answer for it.
    ServedFile admit(const RecordedRequest &request);
    void setBody(const ServedFile &file, const ResponsePlan &plan, httplib::Response &response);
    /// Waits `delay` unless the server stops first; false when it stops.
    bool pauseUnlessStopping(std::chrono::milliseconds delay);
    void markStarted();

    std::chrono::seconds m_keepAlive;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    quint16 m_port = 0;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_requestArrived;
    std::condition_variable m_stateChanged;
    bool m_started = false;
    bool m_stopping = false;
    std::map<QString, Route> m_routes;
    QList<RecordedRequest> m_requests;
};
