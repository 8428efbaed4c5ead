#ifndef VESKAR_READINESSPOLLER_H
#define VESKAR_READINESSPOLLER_H

#include <QtGlobal>

// Hands sockets that can be read or written to the threads that wait here, one socket to one
// thread: once reported, a socket is that thread's alone until it arms it again, so a pool of
// threads serves many connections without polling them and without handing them to each other.
class ReadinessPoller
{
public:
    struct Event
    {
        void *token = nullptr; // as given to add(); null once stopAll() was called
        bool readable = false; // data, the peer's end or an error: read to find out which
        bool writable = false;
    };

    ReadinessPoller();
    ~ReadinessPoller();
    ReadinessPoller(const ReadinessPoller &) = delete;
    ReadinessPoller &operator=(const ReadinessPoller &) = delete;

    bool isValid() const;
    // Watches `socket` for reading, reported with `token`.
    bool add(qintptr socket, void *token);
    // Watches it again after an event: for reading, or for room to write.
    bool rearm(qintptr socket, void *token, bool forWriting);
    // Waits for the next event, without limit.
    Event wait();
    // Every waiting thread, and every later wait(), gets a null token.
    void stopAll();

private:
    int m_poll = -1;
    int m_stop = -1;
};

#endif // VESKAR_READINESSPOLLER_H
