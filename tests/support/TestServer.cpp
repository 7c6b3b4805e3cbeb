#include "TestServer.h"

#include "ResponsePlan.h"

#include <httplib.h>

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace {

using Framing = ServedFile::Framing;

// Enough workers that the parallel segments of several downloads never queue behind each other.
constexpr size_t workerCount = 32;
// Write size of a body that is not slowed down.
constexpr qint64 blockSize = 256 * 1024;

/// Writes one slice of a shared body, block by block, pausing between the blocks of a slow body.
class BodyWriter
{
public:
    using Pause = std::function<bool(std::chrono::milliseconds)>;

    BodyWriter(const ServedFile &file, qint64 offset, qint64 length, Pause pause)
        : m_body(file.body)
        , m_next(offset)
        , m_end(offset + std::min(length, file.cutAfter.value_or(length)))
        , m_closeAtEnd(m_end < offset + length || file.framing == Framing::UntilClose)
        , m_blockSize(file.chunkSize > 0 ? file.chunkSize : blockSize)
        , m_delay(file.chunkDelay)
        , m_pause(std::move(pause))
    {
    }

    // Answering false makes the library drop the connection: that is how a cut body and a
    // body without any length end.
    bool operator()(size_t, httplib::DataSink &sink)
    {
        if (m_next == m_end)
            return finish(sink);
        const qint64 size = std::min(m_blockSize, m_end - m_next);
        if (!sink.write(m_body.constData() + m_next, size_t(size)))
            return false;
        m_next += size;
        return m_next == m_end || m_delay.count() == 0 || m_pause(m_delay);
    }

private:
    bool finish(httplib::DataSink &sink) const
    {
        if (m_closeAtEnd)
            return false;
        sink.done();
        return true;
    }

    QByteArray m_body;
    qint64 m_next;
    qint64 m_end;
    bool m_closeAtEnd;
    qint64 m_blockSize;
    std::chrono::milliseconds m_delay;
    Pause m_pause;
};

bool isSynthetic(const std::string &name)
{
    // The library files the peer's and its own address among the request's headers.
    static const std::array<std::string, 4> synthetic{"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"};
    return std::find(synthetic.cbegin(), synthetic.cend(), name) != synthetic.cend();
}

RecordedRequest record(const httplib::Request &request)
{
    RecordedRequest recorded{
        QByteArray::fromStdString(request.method), QString::fromStdString(request.path), {}, request.remote_port};
    for (const auto &[name, value] : request.headers) {
        if (!isSynthetic(name))
            recorded.headers.emplaceBack(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    }
    return recorded;
}

QList<RecordedRequest> requestsFor(const QList<RecordedRequest> &requests, const QString &path)
{
    QList<RecordedRequest> matching;
    std::copy_if(requests.cbegin(), requests.cend(), std::back_inserter(matching),
                 [&path](const RecordedRequest &request) { return request.path == path; });
    return matching;
}

// SplitMix64: a fast generator whose every output word depends on its position, so a
// misplaced byte range never matches by accident.
quint64 nextPatternWord(quint64 &state)
{
    quint64 word = (state += 0x9E3779B97F4A7C15ULL);
    word = (word ^ (word >> 30)) * 0xBF58476D1CE4E5B9ULL;
    word = (word ^ (word >> 27)) * 0x94D049BB133111EBULL;
    return qToLittleEndian(word ^ (word >> 31));
}

} // namespace

TestServer::TestServer(std::chrono::seconds keepAlive)
    : m_keepAlive(keepAlive)
{
    listen(0);
}

TestServer::~TestServer()
{
    stop();
}

void TestServer::stop()
{
    if (!m_server)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stateChanged.notify_all();
    m_server->stop();
    m_thread.join();
    m_server.reset();
}

void TestServer::restart()
{
    if (m_server)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = false;
        m_started = false;
    }
    listen(m_port);
}

void TestServer::listen(quint16 port)
{
    m_server = std::make_unique<httplib::Server>();
    // An idle keep-alive connection holds a worker, and so the destructor, this many seconds.
    m_server->set_keep_alive_timeout(m_keepAlive.count());
    // The library asks for its task queue only once it counts as running, so a stop() from
    // then on is never lost.
    m_server->new_task_queue = [this] {
        markStarted();
        return new httplib::ThreadPool(workerCount);
    };
    m_server->Get(".*",
                  [this](const httplib::Request &request, httplib::Response &response) { handle(request, response); });
    if (port == 0)
        port = quint16(std::max(m_server->bind_to_any_port("127.0.0.1"), 0));
    else if (!m_server->bind_to_port("127.0.0.1", port))
        port = 0;
    if (port == 0)
        throw std::runtime_error("The test server could not bind to 127.0.0.1.");
    m_port = port;
    m_thread = std::thread([this] {
        m_server->listen_after_bind();
        markStarted(); // should the listener give up at once, the constructor must not wait forever
    });
    std::unique_lock lock(m_mutex);
    m_stateChanged.wait(lock, [this] { return m_started; });
}

void TestServer::serve(const QString &path, const ServedFile &file)
{
    std::lock_guard lock(m_mutex);
    m_routes[path].standing = file;
}

void TestServer::serveNext(const QString &path, int times, const ServedFile &file)
{
    std::lock_guard lock(m_mutex);
    auto &pending = m_routes[path].pending;
    pending.insert(pending.end(), std::max(times, 0), file);
}

QUrl TestServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(m_port) + path);
}

QList<RecordedRequest> TestServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QList<RecordedRequest> TestServer::requests(const QString &path) const
{
    std::lock_guard lock(m_mutex);
    return requestsFor(m_requests, path);
}

void TestServer::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

bool TestServer::waitForRequests(const QString &path, qsizetype count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_requestArrived.wait_for(lock, timeout, [&] { return requestsFor(m_requests, path).size() >= count; });
}

QByteArray TestServer::patternBody(qint64 size)
{
    constexpr qint64 wordSize = sizeof(quint64);
    QByteArray body(size, Qt::Uninitialized);
    char *bytes = body.data();
    quint64 state = 0;
    qint64 at = 0;
    for (; at + wordSize <= size; at += wordSize) {
        const quint64 word = nextPatternWord(state);
        std::memcpy(bytes + at, &word, wordSize);
    }
    const quint64 tail = nextPatternWord(state);
    std::memcpy(bytes + at, &tail, size_t(size - at));
    return body;
}

void TestServer::handle(const httplib::Request &request, httplib::Response &response)
{
    const RecordedRequest recorded = record(request);
    const ServedFile file = admit(recorded);
    const ResponsePlan plan = ResponsePlan::answer(file, recorded);
    response.status = plan.status;
    if (plan.length > 0 || plan.framing != Framing::ContentLength)
        setBody(file, plan, response);
    // Setting a body adds a Content-Type of the library's; the plan's headers are the whole set.
    response.headers.clear();
    for (const auto &[name, value] : plan.headers)
        response.headers.emplace(name.toStdString(), value.toStdString());
}

ServedFile TestServer::admit(const RecordedRequest &request)
{
    ServedFile file = ServedFile::page(404);
    {
        std::lock_guard lock(m_mutex);
        m_requests.append(request);
        const auto route = m_routes.find(request.path);
        if (route != m_routes.end())
            file = route->second.take().value_or(file);
    }
    m_requestArrived.notify_all();
    return file;
}

void TestServer::setBody(const ServedFile &file, const ResponsePlan &plan, httplib::Response &response)
{
    BodyWriter writer(file, plan.offset, plan.length,
                      [this](std::chrono::milliseconds delay) { return pauseUnlessStopping(delay); });
    if (plan.framing == Framing::Chunked)
        response.set_chunked_content_provider({}, std::move(writer));
    else
        response.set_content_provider({}, std::move(writer));
}

bool TestServer::pauseUnlessStopping(std::chrono::milliseconds delay)
{
    std::unique_lock lock(m_mutex);
    return !m_stateChanged.wait_for(lock, delay, [this] { return m_stopping; });
}

void TestServer::markStarted()
{
    {
        std::lock_guard lock(m_mutex);
        m_started = true;
    }
    m_stateChanged.notify_all();
}

std::optional<ServedFile> TestServer::Route::take()
{
    if (pending.empty())
        return standing;
    ServedFile next = std::move(pending.front());
    pending.pop_front();
    return next;
}
