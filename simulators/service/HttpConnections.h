#ifndef VESKAR_HTTPCONNECTIONS_H
#define VESKAR_HTTPCONNECTIONS_H

#include "platform/ReadinessPoller.h"
#include "platform/StreamSocket.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace httplib {
class ThreadPool;
}

// The service's connections, all on one thread that sleeps until a socket has something to
// read or room to write, and a few workers that answer whole requests. A connection costs a
// worker only while its request is answered, so clients that send slowly, or keep an idle
// connection open, hold up no one; and an idle connection costs no wakeup until it lapses.
// Every request has a deadline for its header block and one for its body; a reply the client
// does not take within its deadline ends the connection.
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
    struct Connection;
    struct Completion;

    void loop();
    void adoptWaiting();
    void takeCompletions();
    void handle(Connection &connection, bool readable, bool writable);
    void receive(Connection &connection);
    void advance(Connection &connection);
    void dispatch(Connection &connection, std::size_t length, bool closeAfter);
    void answerOnWorker(Connection *connection, const Request &request);
    void finish(Connection &connection, Completion &completion);
    void send(Connection &connection);
    void afterReply(Connection &connection);
    void linger(Connection &connection);
    void drain(Connection &connection);
    void close(Connection &connection);
    void setDeadline(Connection &connection, int fromNowMs);
    int msUntilSweep() const;
    void sweep();

    const int m_workerCount;
    const std::size_t m_maxBodyBytes;
    const Answer m_answer;
    const Limits m_limits;
    ReadinessPoller m_poller;
    std::unique_ptr<httplib::ThreadPool> m_workers;
    std::thread m_thread;
    std::atomic<bool> m_stopping { false };

    // Owned by the connection thread.
    std::unordered_map<Connection *, std::unique_ptr<Connection>> m_connections;
    std::vector<std::unique_ptr<Connection>> m_closed; // freed after the events in hand
    long long m_nextSweep;

    std::mutex m_handoverMutex;
    std::vector<qintptr> m_incoming;
    std::vector<Completion> m_completions;
};

#endif // VESKAR_HTTPCONNECTIONS_H
