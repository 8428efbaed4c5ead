/*
 * Plays a connection to httplib out of memory: read() hands out the request's bytes from m_read
 * on, and write() gathers the answer in m_reply. takeBodyInPlace() moves the same m_read, so a
 * body taken that way is not read again. The constructor registers the stream for its thread and
 * the destructor clears it, so a thread may have only one at a time. The bytes and peers are not
 * copied and must outlive the stream.
 */
#include "simulators/service/RequestStream.h"

#include <algorithm>
#include <cstring>

namespace {

const char continueLine[] = "HTTP/1.1 100 Continue\r\n\r\n";

thread_local RequestStream *answered = nullptr;

} // namespace

RequestStream::RequestStream(
    const char *data, std::size_t size, const Peers &peers, bool continueSent)
    : m_data(data)
    , m_size(size)
    , m_peers(peers)
    , m_continueSent(continueSent)
{
    answered = this;
}

RequestStream::~RequestStream()
{
    answered = nullptr;
}

RequestStream *RequestStream::current()
{
    return answered;
}

bool RequestStream::takeBodyInPlace(std::size_t length)
{
    // m_read never passes m_size, so the subtraction cannot wrap.
    if (m_size - m_read < length)
        return false;
    m_bodyInPlace = std::string_view(m_data + m_read, length);
    m_read += length;
    return true;
}

bool RequestStream::is_readable() const
{
    return m_read < m_size;
}

bool RequestStream::is_writable() const
{
    return true;
}

ssize_t RequestStream::read(char *ptr, size_t size)
{
    const std::size_t count = std::min(size, m_size - m_read);
    std::memcpy(ptr, m_data + m_read, count);
    m_read += count;
    return ssize_t(count);
}

ssize_t RequestStream::write(const char *ptr, size_t size)
{
    // The client has had its "100 Continue" while it was sending: no second one.
    if (m_continueSent && size == sizeof continueLine - 1
        && std::memcmp(ptr, continueLine, size) == 0) {
        // Only the first such line is swallowed, and its full size is returned so that the writer
        // sees success.
        m_continueSent = false;
        return ssize_t(size);
    }
    m_reply.append(ptr, size);
    return ssize_t(size);
}

void RequestStream::get_remote_ip_and_port(std::string &ip, int &port) const
{
    ip = m_peers.remote.ip;
    port = m_peers.remote.port;
}

void RequestStream::get_local_ip_and_port(std::string &ip, int &port) const
{
    ip = m_peers.local.ip;
    port = m_peers.local.port;
}

socket_t RequestStream::socket() const
{
    // Nothing reads the socket behind this stream.
    return INVALID_SOCKET;
}
