#ifndef VESKAR_HTTPCONNECTIONS_H
#define VESKAR_HTTPCONNECTIONS_H

#include "platform/ReadinessPoller.h"
#include "platform/StreamSocket.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

// The service's connections, served by a few workers that sleep until a socket has something
// to read or room to write. The worker a socket is reported to owns its connection until it
// arms the socket again: it reads, and once a whole request is in hand it answers it and writes
// the reply, so a request costs one wakeup, as with a thread per connection. A connection
// holds a worker only while its request is answered: clients that send slowly, or keep idle
// connections open, hold up no one, and an idle connection costs no wakeup until it lapses.
// Every request has a deadline for its header block and one for its body, and a reply one for
// being taken; a watchman thread ends what overran.
class HttpConnections
{
public:
    struct Limits
    {
        int idleMs = 5000; // between requests
        int headersMs = 5000; // from a request's first byte to the end of its header block
        int bodyMs = 60000; // from there to the end of its body: 8 MB at 140 KB/s
        int replyMs = 30000; // for the client to take the reply
        int lingerMs = 5000; // for the client to end after the last reply
    };
    struct Request
    {
        const char *data = nullptr;
        std::size_t size = 0;
        bool closeAfter = false; // the connection ends after this reply
        bool continueSent = false; // "100 Continue" went out while the body arrived
        const StreamSocket::Address *remote = nullptr;
        const StreamSocket::Address *local = nullptr;
    };
    // Answers one whole request into `reply`; true when the connection ends after it.
    using Answer = std::function<bool(const Request &request, std::string *reply)>;

    HttpConnections(int workers, std::size_t maxBodyBytes, Answer answer);
    ~HttpConnections();
    HttpConnections(const HttpConnections &) = delete;
    HttpConnections &operator=(const HttpConnections &) = delete;

    bool start();
    // Any thread: a socket accepted, now owned by this object.
    void adopt(qintptr socket);
    // Stops serving and closes every connection; requests being answered finish first.
    void stop();

private:
    class InputBuffer;
    struct Connection;

    void work();
    // False when the connection is done with.
    bool serve(Connection &connection, bool readable, bool writable);
    bool receive(Connection &connection);
    bool answer(Connection &connection, std::size_t length, bool closeAfter);
    bool send(Connection &connection);
    bool afterReply(Connection &connection);
    bool linger(Connection &connection);
    bool drain(Connection &connection);
    bool rearm(Connection &connection);
    void forget(Connection *connection);
    void setDeadline(Connection &connection, int fromNowMs);
    bool lowerNextWatch(long long deadline);
    void watch();

    const int m_workerCount;
    const std::size_t m_maxBodyBytes;
    const Answer m_answer;
    const Limits m_limits;
    ReadinessPoller m_poller;
    std::vector<std::thread> m_workers;
    std::thread m_watchman;
    bool m_stopping = false; // under m_registryMutex

    // Every open connection, for the watchman and for stop().
    std::mutex m_registryMutex;
    std::condition_variable m_watchmanWake;
    std::unordered_set<Connection *> m_registry;
    std::atomic<long long> m_nextWatch;
};

#endif // VESKAR_HTTPCONNECTIONS_H
