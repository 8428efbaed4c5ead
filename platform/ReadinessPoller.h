#ifndef VESKAR_READINESSPOLLER_H
#define VESKAR_READINESSPOLLER_H

#include <QtGlobal>

#include <vector>

// Waits until sockets can be read or written, for one thread that serves many connections
// without polling them. Edge-triggered: a socket is reported when data arrives or room to
// write frees up, so its owner reads (or writes) until the socket would block. Any thread may
// wake the waiting one.
class ReadinessPoller
{
public:
    struct Event
    {
        void *token = nullptr; // as given to add(); null for a wake()
        bool readable = false; // data, the peer's end or an error: read to find out which
        bool writable = false;
    };

    ReadinessPoller();
    ~ReadinessPoller();
    ReadinessPoller(const ReadinessPoller &) = delete;
    ReadinessPoller &operator=(const ReadinessPoller &) = delete;

    bool isValid() const;
    bool add(qintptr socket, void *token);
    void remove(qintptr socket);
    // Waits at most `timeoutMs` (-1: without limit) and fills `events`; empty after a timeout.
    void wait(int timeoutMs, std::vector<Event> *events);
    void wake();

private:
    int m_poll = -1;
    int m_wakeup = -1;
};

#endif // VESKAR_READINESSPOLLER_H
