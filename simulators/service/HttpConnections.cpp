#include "simulators/service/HttpConnections.h"

#include "simulators/service/RequestFraming.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

const long long never = std::numeric_limits<long long>::max();
const std::size_t readPiece = 64 * 1024;
const char continueLine[] = "HTTP/1.1 100 Continue\r\n\r\n";
// A reply buffer past this is freed once sent rather than kept for the connection's next one.
const std::size_t keptReplyBytes = 256 * 1024;

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

struct HttpConnections::Connection
{
    enum class State {
        Idle, // between requests
        Receiving, // part of a request in hand
        Busy, // a worker answers the first busyLength bytes of `input`
        Sending, // the rest of a reply waits for room in the socket
        Lingering, // the last reply sent; waiting for the client's end
    };

    Connection(qintptr descriptor, std::size_t maxBodyBytes)
        : socket(descriptor)
        , framing(maxBodyBytes)
    {
    }

    StreamSocket socket;
    StreamSocket::Address remote;
    StreamSocket::Address local;
    RequestFraming framing;
    State state = State::Idle;
    long long deadline = never;
    std::string input;
    std::size_t busyLength = 0;
    std::string output;
    std::size_t outputSent = 0;
    bool continueSent = false;
    bool peerEnded = false;
    bool readPending = false; // data arrived while busy: read once the worker is done
    bool closeAfterReply = false;
    bool closed = false;
};

struct HttpConnections::Completion
{
    Connection *connection = nullptr;
    std::string reply;
    std::size_t sent = 0;
    bool closing = false;
    bool failed = false;
};

HttpConnections::HttpConnections(int workers, std::size_t maxBodyBytes, Answer answer)
    : m_workerCount(workers)
    , m_maxBodyBytes(maxBodyBytes)
    , m_answer(std::move(answer))
    , m_nextSweep(never)
{
}

HttpConnections::~HttpConnections()
{
    stop();
}

bool HttpConnections::start()
{
    if (!m_poller.isValid() || m_thread.joinable())
        return false;
    m_workers = std::make_unique<httplib::ThreadPool>(size_t(m_workerCount));
    m_thread = std::thread([this] { loop(); });
    return true;
}

void HttpConnections::stop()
{
    if (!m_thread.joinable())
        return;
    m_stopping = true;
    m_poller.wake();
    m_thread.join();
    // Requests in hand finish; their completions are dropped with the connections.
    m_workers->shutdown();
    m_connections.clear();
    m_closed.clear();
    std::lock_guard<std::mutex> lock(m_handoverMutex);
    for (const qintptr socket : m_incoming) {
        const StreamSocket closing(socket);
    }
    m_incoming.clear();
    m_completions.clear();
}

void HttpConnections::adopt(qintptr socket)
{
    {
        std::lock_guard<std::mutex> lock(m_handoverMutex);
        m_incoming.push_back(socket);
    }
    m_poller.wake();
}

void HttpConnections::loop()
{
    std::vector<ReadinessPoller::Event> events;
    while (!m_stopping) {
        m_poller.wait(msUntilSweep(), &events);
        for (const auto &event : events) {
            if (!event.token) {
                adoptWaiting();
                takeCompletions();
                continue;
            }
            auto &connection = *static_cast<Connection *>(event.token);
            if (!connection.closed)
                handle(connection, event.readable, event.writable);
        }
        sweep();
        m_closed.clear();
    }
}

void HttpConnections::adoptWaiting()
{
    std::vector<qintptr> incoming;
    {
        std::lock_guard<std::mutex> lock(m_handoverMutex);
        incoming.swap(m_incoming);
    }
    for (const qintptr socket : incoming) {
        auto connection = std::make_unique<Connection>(socket, m_maxBodyBytes);
        if (!connection->socket.makeNonBlocking() || !m_poller.add(socket, connection.get()))
            continue; // closed with it
        connection->remote = connection->socket.peer();
        connection->local = connection->socket.local();
        setDeadline(*connection, m_limits.idleMs);
        Connection *key = connection.get();
        m_connections.emplace(key, std::move(connection));
        // Bytes that came with the connection are reported as an event of their own.
    }
}

void HttpConnections::takeCompletions()
{
    std::vector<Completion> completions;
    {
        std::lock_guard<std::mutex> lock(m_handoverMutex);
        completions.swap(m_completions);
    }
    for (auto &completion : completions)
        finish(*completion.connection, completion);
}

void HttpConnections::handle(Connection &connection, bool readable, bool writable)
{
    switch (connection.state) {
    case Connection::State::Idle:
    case Connection::State::Receiving:
        if (readable)
            receive(connection);
        return;
    case Connection::State::Busy:
        connection.readPending = connection.readPending || readable;
        return;
    case Connection::State::Sending:
        if (writable)
            send(connection);
        return;
    case Connection::State::Lingering:
        if (readable)
            drain(connection);
        return;
    }
}

void HttpConnections::receive(Connection &connection)
{
    // Room for the largest request the framing lets through, and some of the next one.
    const std::size_t limit = 2 * (m_maxBodyBytes + RequestFraming::maxHeaderBytes);
    std::string &input = connection.input;
    for (;;) {
        if (input.size() >= limit) {
            connection.readPending = true;
            break;
        }
        const std::size_t before = input.size();
        input.resize(before + std::min(readPiece, limit - before));
        const qint64 count = connection.socket.read(&input[before], qint64(input.size() - before));
        input.resize(before + std::size_t(std::max<qint64>(count, 0)));
        if (count == StreamSocket::WouldBlock)
            break;
        if (count == StreamSocket::Ended) {
            connection.peerEnded = true;
            break;
        }
        if (count == StreamSocket::Failed) {
            close(connection);
            return;
        }
    }
    advance(connection);
}

void HttpConnections::advance(Connection &connection)
{
    if (connection.input.empty()) {
        if (connection.peerEnded)
            close(connection);
        return;
    }
    if (connection.state == Connection::State::Idle) {
        connection.state = Connection::State::Receiving;
        setDeadline(connection, m_limits.headersMs);
    }
    RequestFraming &framing = connection.framing;
    const bool hadHeaders = framing.headersComplete();
    const auto status = framing.measure(connection.input.data(), connection.input.size());
    if (!hadHeaders && framing.headersComplete()) {
        setDeadline(connection, m_limits.bodyMs);
        if (status == RequestFraming::Status::Incomplete && framing.expectsContinue()) {
            // Tiny, into an empty socket buffer: it goes out whole or the connection is gone.
            connection.socket.write(continueLine, qint64(sizeof continueLine - 1));
            connection.continueSent = true;
        }
    }
    if (status == RequestFraming::Status::Complete)
        dispatch(connection, framing.length(), connection.peerEnded);
    else if (status == RequestFraming::Status::Cut)
        dispatch(connection, framing.length(), true);
    else if (connection.peerEnded)
        close(connection);
}

void HttpConnections::dispatch(Connection &connection, std::size_t length, bool closeAfter)
{
    connection.state = Connection::State::Busy;
    connection.busyLength = length;
    connection.closeAfterReply = closeAfter;
    Request request;
    request.data = connection.input.data();
    request.size = length;
    request.closeAfter = closeAfter;
    request.continueSent = connection.continueSent;
    request.remote = &connection.remote;
    request.local = &connection.local;
    Connection *owner = &connection;
    m_workers->enqueue([this, owner, request] { answerOnWorker(owner, request); });
}

void HttpConnections::answerOnWorker(Connection *connection, const Request &request)
{
    // The connection thread leaves a busy connection alone, so its socket is this thread's
    // until the completion is handed back; the reply usually goes out from here at once.
    Completion completion;
    completion.connection = connection;
    completion.closing = m_answer(request, &completion.reply);
    const std::string &reply = completion.reply;
    while (completion.sent < reply.size()) {
        const qint64 count = connection->socket.write(
            reply.data() + completion.sent, qint64(reply.size() - completion.sent));
        if (count <= 0) {
            completion.failed = count == StreamSocket::Failed;
            break;
        }
        completion.sent += std::size_t(count);
    }
    bool wasEmpty = false;
    {
        std::lock_guard<std::mutex> lock(m_handoverMutex);
        wasEmpty = m_completions.empty();
        m_completions.push_back(std::move(completion));
    }
    // One wakeup takes all completions queued meanwhile.
    if (wasEmpty)
        m_poller.wake();
}

void HttpConnections::finish(Connection &connection, Completion &completion)
{
    connection.input.erase(0, connection.busyLength);
    connection.busyLength = 0;
    connection.framing.reset();
    connection.continueSent = false;
    connection.closeAfterReply = connection.closeAfterReply || completion.closing;
    if (completion.failed) {
        close(connection);
        return;
    }
    if (completion.sent == completion.reply.size()) {
        afterReply(connection);
        return;
    }
    connection.output = std::move(completion.reply);
    connection.outputSent = completion.sent;
    connection.state = Connection::State::Sending;
    setDeadline(connection, m_limits.replyMs);
    send(connection);
}

void HttpConnections::send(Connection &connection)
{
    std::string &output = connection.output;
    while (connection.outputSent < output.size()) {
        const qint64 count = connection.socket.write(
            output.data() + connection.outputSent, qint64(output.size() - connection.outputSent));
        if (count == StreamSocket::WouldBlock)
            return;
        if (count < 0) {
            close(connection);
            return;
        }
        connection.outputSent += std::size_t(count);
    }
    if (output.capacity() > keptReplyBytes)
        std::string().swap(output);
    output.clear();
    connection.outputSent = 0;
    afterReply(connection);
}

void HttpConnections::afterReply(Connection &connection)
{
    if (connection.closeAfterReply) {
        linger(connection);
        return;
    }
    connection.state = Connection::State::Idle;
    setDeadline(connection, m_limits.idleMs);
    if (connection.readPending) {
        connection.readPending = false;
        receive(connection);
    } else {
        advance(connection);
    }
}

void HttpConnections::linger(Connection &connection)
{
    // Closing with bytes unread would reset the connection, and the client could lose the
    // reply: end this side and read what still comes until the client ends too.
    connection.socket.endWriting();
    connection.state = Connection::State::Lingering;
    connection.input.clear();
    connection.input.shrink_to_fit();
    setDeadline(connection, m_limits.lingerMs);
    drain(connection);
}

void HttpConnections::drain(Connection &connection)
{
    char scrap[16 * 1024];
    for (;;) {
        const qint64 count = connection.socket.read(scrap, sizeof scrap);
        if (count == StreamSocket::WouldBlock)
            return;
        if (count < 0) {
            close(connection);
            return;
        }
    }
}

void HttpConnections::close(Connection &connection)
{
    connection.closed = true;
    const auto found = m_connections.find(&connection);
    if (found == m_connections.end())
        return;
    // Freed once the events in hand, which may name it, are through.
    m_closed.push_back(std::move(found->second));
    m_connections.erase(found);
}

void HttpConnections::setDeadline(Connection &connection, int fromNowMs)
{
    connection.deadline = nowMs() + fromNowMs;
    m_nextSweep = std::min(m_nextSweep, connection.deadline);
}

int HttpConnections::msUntilSweep() const
{
    if (m_nextSweep == never)
        return -1;
    return int(std::clamp<long long>(m_nextSweep - nowMs(), 0, 60000));
}

void HttpConnections::sweep()
{
    const long long now = nowMs();
    if (now < m_nextSweep)
        return;
    m_nextSweep = never;
    std::vector<Connection *> lapsed;
    for (const auto &entry : m_connections) {
        Connection &connection = *entry.second;
        if (connection.state == Connection::State::Busy)
            continue;
        if (connection.deadline <= now)
            lapsed.push_back(&connection);
        else
            m_nextSweep = std::min(m_nextSweep, connection.deadline);
    }
    for (Connection *connection : lapsed)
        close(*connection);
}
