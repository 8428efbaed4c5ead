/*
 * Lets several threads wait on one epoll instance for sockets, each known by its caller's token. A
 * socket is armed for reading by add(), reported once by wait(), then needs rearm(). stopAll()
 * sets an eventfd in the same epoll set, which ends the waits.
 */
#include "platform/ReadinessPoller.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

bool control(int poll, int operation, qintptr socket, void *token, std::uint32_t events)
{
    epoll_event event {};
    // One-shot: reported to one thread, then silent until armed again.
    event.events = events | EPOLLRDHUP | EPOLLONESHOT;
    event.data.ptr = token;
    return ::epoll_ctl(poll, operation, int(socket), &event) == 0;
}

} // namespace

ReadinessPoller::ReadinessPoller()
    : m_poll(::epoll_create1(EPOLL_CLOEXEC))
    , m_stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_poll < 0 || m_stop < 0)
        return;
    // Level-triggered and never read: once set, it wakes every waiting thread in turn.
    epoll_event event {};
    event.events = EPOLLIN;
    // The null token marks the stop event, so a socket's token must not be null.
    event.data.ptr = nullptr;
    ::epoll_ctl(m_poll, EPOLL_CTL_ADD, m_stop, &event);
}

ReadinessPoller::~ReadinessPoller()
{
    if (m_stop >= 0)
        ::close(m_stop);
    if (m_poll >= 0)
        ::close(m_poll);
}

bool ReadinessPoller::isValid() const
{
    return m_poll >= 0 && m_stop >= 0;
}

bool ReadinessPoller::add(qintptr socket, void *token)
{
    return control(m_poll, EPOLL_CTL_ADD, socket, token, EPOLLIN);
}

bool ReadinessPoller::rearm(qintptr socket, void *token, bool forWriting)
{
    // EPOLL_CTL_MOD replaces the whole registration: arming for writing drops reading, and the
    // token must be given again.
    return control(m_poll, EPOLL_CTL_MOD, socket, token, forWriting ? EPOLLOUT : EPOLLIN);
}

ReadinessPoller::Event ReadinessPoller::wait()
{
    epoll_event ready {};
    while (::epoll_wait(m_poll, &ready, 1, -1) != 1) {
        if (errno != EINTR)
            return {};
    }
    Event event;
    event.token = ready.data.ptr;
    // Hang-ups and errors count as both readable and writable, so the caller's next read or write
    // meets them whichever way the socket was armed.
    event.readable = ready.events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR);
    event.writable = ready.events & (EPOLLOUT | EPOLLHUP | EPOLLERR);
    return event;
}

void ReadinessPoller::stopAll()
{
    const std::uint64_t one = 1;
    while (::write(m_stop, &one, sizeof one) < 0 && errno == EINTR) { }
}
