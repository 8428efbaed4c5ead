/*
 * Owns a socket descriptor, closed on destruction, and turns the results of system calls into byte
 * counts or the outcomes Ended, WouldBlock and Failed. Calls interrupted by a signal are repeated,
 * so callers never see that case. Reads and writes may wait until makeNonBlocking() has succeeded.
 */
#include "platform/StreamSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

StreamSocket::Address addressOf(const sockaddr_storage &storage)
{
    StreamSocket::Address address;
    // Zeroed, so a family other than IPv4 or IPv6 gives an empty address text.
    char text[INET6_ADDRSTRLEN] = {};
    if (storage.ss_family == AF_INET) {
        const auto &v4 = reinterpret_cast<const sockaddr_in &>(storage);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        address.port = ntohs(v4.sin_port);
    } else if (storage.ss_family == AF_INET6) {
        const auto &v6 = reinterpret_cast<const sockaddr_in6 &>(storage);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        address.port = ntohs(v6.sin6_port);
    }
    address.ip = text;
    return address;
}

// Reads errno, so it must directly follow the failed call.
qint64 outcomeOfError()
{
    return errno == EAGAIN || errno == EWOULDBLOCK ? StreamSocket::WouldBlock
                                                   : StreamSocket::Failed;
}

} // namespace

StreamSocket::StreamSocket(qintptr descriptor)
    : m_descriptor(descriptor)
{
}

StreamSocket::~StreamSocket()
{
    ::close(int(m_descriptor));
}

bool StreamSocket::makeNonBlocking()
{
    const int flags = ::fcntl(int(m_descriptor), F_GETFL);
    return flags >= 0 && ::fcntl(int(m_descriptor), F_SETFL, flags | O_NONBLOCK) == 0;
}

StreamSocket::Address StreamSocket::peer() const
{
    sockaddr_storage storage {};
    socklen_t length = sizeof storage;
    if (::getpeername(int(m_descriptor), reinterpret_cast<sockaddr *>(&storage), &length) != 0)
        return {};
    return addressOf(storage);
}

StreamSocket::Address StreamSocket::local() const
{
    sockaddr_storage storage {};
    socklen_t length = sizeof storage;
    if (::getsockname(int(m_descriptor), reinterpret_cast<sockaddr *>(&storage), &length) != 0)
        return {};
    return addressOf(storage);
}

qint64 StreamSocket::read(char *data, qint64 size)
{
    for (;;) {
        const ssize_t count = ::recv(int(m_descriptor), data, size_t(size), 0);
        if (count > 0)
            return count;
        // Zero means the peer has finished sending; a size of 0 would give the same result, so ask
        // for at least one byte.
        if (count == 0)
            return Ended;
        if (errno != EINTR)
            return outcomeOfError();
    }
}

qint64 StreamSocket::write(const char *data, qint64 size)
{
    for (;;) {
        // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE, which by
        // default ends the process. The count may be less than size; the caller sends the rest.
        const ssize_t count = ::send(int(m_descriptor), data, size_t(size), MSG_NOSIGNAL);
        if (count >= 0)
            return count;
        if (errno != EINTR)
            return outcomeOfError();
    }
}

// The peer sees the end of the stream after the data already queued, while reading here still
// works.
void StreamSocket::endWriting()
{
    ::shutdown(int(m_descriptor), SHUT_WR);
}

// The descriptor stays open until destruction, so its number cannot pass to another socket
// meanwhile.
void StreamSocket::shutDown()
{
    ::shutdown(int(m_descriptor), SHUT_RDWR);
}
