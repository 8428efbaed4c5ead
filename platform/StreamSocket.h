#ifndef VESKAR_STREAMSOCKET_H
#define VESKAR_STREAMSOCKET_H

#include <QtGlobal>

#include <string>

// A connected TCP socket in non-blocking mode, closed with its owner.
class StreamSocket
{
public:
    struct Address
    {
        std::string ip;
        int port = 0;
    };
    // What a read or write did: bytes moved (> 0), nothing until the socket is ready again
    // (WouldBlock), the peer's orderly end (Ended, reads only) or an error (Failed).
    enum Outcome : qint64 { WouldBlock = 0, Ended = -1, Failed = -2 };

    explicit StreamSocket(qintptr descriptor);
    ~StreamSocket();
    StreamSocket(const StreamSocket &) = delete;
    StreamSocket &operator=(const StreamSocket &) = delete;

    qintptr descriptor() const { return m_descriptor; }
    bool makeNonBlocking();
    Address peer() const;
    Address local() const;

    qint64 read(char *data, qint64 size);
    // Never raises SIGPIPE; a peer that went away is Failed.
    qint64 write(const char *data, qint64 size);
    // Sends the end of the stream and keeps reading possible.
    void endWriting();
    // Ends both directions; the owner's next read finds the end. Any thread may call it while
    // the socket is open.
    void shutDown();

private:
    qintptr m_descriptor;
};

#endif // VESKAR_STREAMSOCKET_H
