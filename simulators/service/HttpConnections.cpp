#include "simulators/service/HttpConnections.h"

#include "simulators/service/RequestFraming.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>

namespace {

const long long never = std::numeric_limits<long long>::max();
const std::size_t readPiece = 64 * 1024;
const char continueLine[] = "HTTP/1.1 100 Continue\r\n\r\n";
// Buffers past this are freed once their request is answered rather than kept for the
// connection's next one: a verification's (two photos) is kept, as the next one needs as much.
const std::size_t keptBufferBytes = 1024 * 1024;

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// Received bytes not yet answered. Grows without clearing what it adds, as a request's bytes
// are read into it piece by piece.
class HttpConnections::InputBuffer
{
public:
    const char *data() const { return m_bytes.get(); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t capacity() const { return m_capacity; }

    // Room for at least `wanted` more bytes at the end; fill it, then commit what was filled.
    char *room(std::size_t wanted)
    {
        if (m_capacity - m_size < wanted)
            reserve(std::max(m_size + wanted, 2 * m_capacity));
        return m_bytes.get() + m_size;
    }
    void reserve(std::size_t capacity)
    {
        if (capacity <= m_capacity)
            return;
        std::unique_ptr<char[]> bytes(new char[capacity]);
        std::copy_n(m_bytes.get(), m_size, bytes.get());
        m_bytes = std::move(bytes);
        m_capacity = capacity;
    }
    void commit(std::size_t count) { m_size += count; }
    void consume(std::size_t count)
    {
        std::copy(m_bytes.get() + count, m_bytes.get() + m_size, m_bytes.get());
        m_size -= count;
    }
    void release()
    {
        m_bytes.reset();
        m_size = m_capacity = 0;
    }

private:
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

struct HttpConnections::Connection
{
    enum class State {
        Idle, // between requests
        Receiving, // part of a request in hand
        Sending, // the rest of a reply waits for room in the socket
        Lingering, // the last reply sent; waiting for the client's end
    };

    Connection(qintptr descriptor, std::size_t maxBodyBytes)
        : socket(descriptor)
        , framing(maxBodyBytes)
    {
    }

    // Read by the watchman; the rest belongs to the worker that holds the connection.
    std::atomic<long long> deadline { never };
    StreamSocket socket;
    StreamSocket::Address remote;
    StreamSocket::Address local;
    RequestFraming framing;
    State state = State::Idle;
    InputBuffer input;
    std::string output;
    std::size_t outputSent = 0;
    bool continueSent = false;
    bool peerEnded = false;
    bool closeAfterReply = false;
};

HttpConnections::HttpConnections(int workers, std::size_t maxBodyBytes, Answer answer)
    : m_workerCount(workers)
    , m_maxBodyBytes(maxBodyBytes)
    , m_answer(std::move(answer))
    , m_nextWatch(never)
{
}

HttpConnections::~HttpConnections()
{
    stop();
}

bool HttpConnections::start()
{
    if (!m_poller.isValid() || !m_workers.empty())
        return false;
    for (int i = 0; i < m_workerCount; ++i)
        m_workers.emplace_back([this] { work(); });
    m_watchman = std::thread([this] { watch(); });
    return true;
}

void HttpConnections::stop()
{
    if (m_workers.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_registryMutex);
        m_stopping = true;
    }
    m_watchmanWake.notify_all();
    m_poller.stopAll();
    for (auto &worker : m_workers)
        worker.join();
    m_workers.clear();
    m_watchman.join();
    for (Connection *connection : m_registry)
        delete connection;
    m_registry.clear();
}

void HttpConnections::adopt(qintptr socket)
{
    auto *connection = new Connection(socket, m_maxBodyBytes);
    if (!connection->socket.makeNonBlocking()) {
        delete connection;
        return;
    }
    connection->remote = connection->socket.peer();
    connection->local = connection->socket.local();
    setDeadline(*connection, m_limits.idleMs);
    {
        std::lock_guard<std::mutex> lock(m_registryMutex);
        if (m_stopping) {
            delete connection;
            return;
        }
        m_registry.insert(connection);
    }
    // From here on the connection belongs to the worker it is reported to.
    if (!m_poller.add(socket, connection))
        forget(connection);
}

void HttpConnections::work()
{
    for (;;) {
        const ReadinessPoller::Event event = m_poller.wait();
        if (!event.token)
            return;
        auto *connection = static_cast<Connection *>(event.token);
        if (!serve(*connection, event.readable, event.writable) || !rearm(*connection))
            forget(connection);
    }
}

bool HttpConnections::serve(Connection &connection, bool readable, bool writable)
{
    switch (connection.state) {
    case Connection::State::Idle:
    case Connection::State::Receiving:
        return !readable || receive(connection);
    case Connection::State::Sending:
        if (!writable)
            return true;
        if (!send(connection))
            return false;
        // Done: a request that came behind the reply may be in hand already.
        return connection.state != Connection::State::Idle || receive(connection);
    case Connection::State::Lingering:
        return !readable || drain(connection);
    }
    return false;
}

bool HttpConnections::receive(Connection &connection)
{
    // Room for the largest request the framing lets through, and a little of the next one.
    const std::size_t limit = 2 * (m_maxBodyBytes + RequestFraming::maxHeaderBytes);
    InputBuffer &input = connection.input;
    for (;;) {
        bool more = true;
        while (more && input.size() < limit) {
            const std::size_t piece = std::min(readPiece, limit - input.size());
            const qint64 count = connection.socket.read(input.room(piece), qint64(piece));
            if (count == StreamSocket::Failed)
                return false;
            connection.peerEnded = count == StreamSocket::Ended;
            more = count > 0;
            if (more)
                input.commit(std::size_t(count));
        }
        if (input.empty())
            return !connection.peerEnded;
        if (connection.state == Connection::State::Idle) {
            connection.state = Connection::State::Receiving;
            setDeadline(connection, m_limits.headersMs);
        }
        RequestFraming &framing = connection.framing;
        const bool hadHeaders = framing.headersComplete();
        const auto status = framing.measure(input.data(), input.size());
        if (!hadHeaders && framing.headersComplete()) {
            setDeadline(connection, m_limits.bodyMs);
            // Room for the whole body at once, not grown (and copied) piece by piece.
            input.reserve(framing.declaredSize() + readPiece);
            if (status == RequestFraming::Status::Incomplete && framing.expectsContinue()) {
                // Tiny, into an empty socket buffer: it goes out whole or the peer is gone.
                connection.socket.write(continueLine, qint64(sizeof continueLine - 1));
                connection.continueSent = true;
            }
        }
        if (status == RequestFraming::Status::Incomplete)
            return !connection.peerEnded && input.size() < limit;
        const bool cut = status == RequestFraming::Status::Cut;
        if (!answer(connection, framing.length(), cut || connection.peerEnded))
            return false;
        // The reply is out: read on, for a request that came right behind it.
        if (connection.state != Connection::State::Idle)
            return true;
    }
}

bool HttpConnections::answer(Connection &connection, std::size_t length, bool closeAfter)
{
    // No deadline runs while the service works: a client that waits is no slow client.
    connection.deadline = never;
    Request request;
    request.data = connection.input.data();
    request.size = length;
    request.closeAfter = closeAfter;
    request.continueSent = connection.continueSent;
    request.remote = &connection.remote;
    request.local = &connection.local;
    connection.output.clear();
    connection.outputSent = 0;
    connection.closeAfterReply = m_answer(request, &connection.output) || closeAfter;
    connection.input.consume(length);
    if (connection.input.empty() && connection.input.capacity() > keptBufferBytes)
        connection.input.release();
    connection.framing.reset();
    connection.continueSent = false;
    connection.state = Connection::State::Sending;
    setDeadline(connection, m_limits.replyMs);
    return send(connection);
}

bool HttpConnections::send(Connection &connection)
{
    std::string &output = connection.output;
    while (connection.outputSent < output.size()) {
        const qint64 count = connection.socket.write(
            output.data() + connection.outputSent, qint64(output.size() - connection.outputSent));
        if (count == StreamSocket::WouldBlock)
            return true; // on when there is room again
        if (count < 0)
            return false;
        connection.outputSent += std::size_t(count);
    }
    if (output.capacity() > keptBufferBytes)
        std::string().swap(output);
    output.clear();
    connection.outputSent = 0;
    return afterReply(connection);
}

bool HttpConnections::afterReply(Connection &connection)
{
    if (connection.closeAfterReply)
        return linger(connection);
    connection.state = Connection::State::Idle;
    setDeadline(connection, m_limits.idleMs);
    return true;
}

bool HttpConnections::linger(Connection &connection)
{
    // Closing with bytes unread would reset the connection, and the client could lose the
    // reply: end this side and read what still comes until the client ends too.
    connection.socket.endWriting();
    connection.state = Connection::State::Lingering;
    connection.input.release();
    setDeadline(connection, m_limits.lingerMs);
    return drain(connection);
}

bool HttpConnections::drain(Connection &connection)
{
    char scrap[16 * 1024];
    for (;;) {
        const qint64 count = connection.socket.read(scrap, sizeof scrap);
        if (count == StreamSocket::WouldBlock)
            return true;
        if (count < 0)
            return false;
    }
}

bool HttpConnections::rearm(Connection &connection)
{
    const bool writing = connection.state == Connection::State::Sending;
    return m_poller.rearm(connection.socket.descriptor(), &connection, writing);
}

void HttpConnections::forget(Connection *connection)
{
    {
        std::lock_guard<std::mutex> lock(m_registryMutex);
        m_registry.erase(connection);
    }
    // Out of the registry first, so the watchman never touches a socket closed here.
    delete connection;
}

void HttpConnections::setDeadline(Connection &connection, int fromNowMs)
{
    const long long deadline = nowMs() + fromNowMs;
    connection.deadline = deadline;
    // The watchman sleeps until the earliest deadline it knows: wake it for an earlier one.
    if (lowerNextWatch(deadline)) {
        // Taken and released, so the watchman either waits already or has yet to look.
        {
            std::lock_guard<std::mutex> lock(m_registryMutex);
        }
        m_watchmanWake.notify_one();
    }
}

bool HttpConnections::lowerNextWatch(long long deadline)
{
    long long planned = m_nextWatch;
    while (deadline < planned) {
        if (m_nextWatch.compare_exchange_weak(planned, deadline))
            return true;
    }
    return false;
}

void HttpConnections::watch()
{
    std::unique_lock<std::mutex> lock(m_registryMutex);
    while (!m_stopping) {
        const long long planned = m_nextWatch;
        if (planned == never)
            m_watchmanWake.wait(lock);
        else
            m_watchmanWake.wait_for(lock, std::chrono::milliseconds(planned - nowMs()));
        const long long now = nowMs();
        if (m_nextWatch > now)
            continue;
        // The next watch is at the earliest deadline there is now, or at one set meanwhile.
        m_nextWatch = never;
        long long next = never;
        for (Connection *connection : m_registry) {
            const long long deadline = connection->deadline;
            if (deadline <= now)
                connection->socket.shutDown(); // its worker finds the end and lets it go
            else
                next = std::min(next, deadline);
        }
        lowerNextWatch(next);
    }
}
