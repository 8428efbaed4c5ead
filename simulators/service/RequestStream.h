#ifndef VESKAR_REQUESTSTREAM_H
#define VESKAR_REQUESTSTREAM_H

#include "platform/StreamSocket.h"

#include <httplib.h>

#include <string>
#include <string_view>

// One whole request, received already, as the stream httplib parses; what httplib writes is
// kept for the connection to send.
class RequestStream : public httplib::Stream
{
public:
    struct Peers
    {
        StreamSocket::Address remote;
        StreamSocket::Address local;
    };

    // `continueSent`: the connection answered "100 Continue" itself while the body arrived.
    RequestStream(const char *data, std::size_t size, const Peers &peers, bool continueSent);
    ~RequestStream() override;
    RequestStream(const RequestStream &) = delete;
    RequestStream &operator=(const RequestStream &) = delete;

    // The stream of the request this thread answers, or null.
    static RequestStream *current();

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char *ptr, size_t size) override;
    ssize_t write(const char *ptr, size_t size) override;
    void get_remote_ip_and_port(std::string &ip, int &port) const override;
    void get_local_ip_and_port(std::string &ip, int &port) const override;
    socket_t socket() const override;

    std::string &reply() { return m_reply; }

    // Takes the body as it lies in the request's bytes, the `length` bytes after what was read
    // so far (the header block): no copy. False when fewer are left.
    bool takeBodyInPlace(std::size_t length);
    // The body taken in place; empty when none was.
    std::string_view bodyInPlace() const { return m_bodyInPlace; }

private:
    const char *const m_data;
    const std::size_t m_size;
    std::size_t m_read = 0;
    const Peers &m_peers;
    bool m_continueSent;
    std::string m_reply;
    std::string_view m_bodyInPlace;
};

#endif // VESKAR_REQUESTSTREAM_H
