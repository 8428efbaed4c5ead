#include "platform/ReadinessPoller.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

const int maxEventsPerWait = 256;

} // namespace

ReadinessPoller::ReadinessPoller()
    : m_poll(::epoll_create1(EPOLL_CLOEXEC))
    , m_wakeup(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_poll < 0 || m_wakeup < 0)
        return;
    epoll_event event {};
    event.events = EPOLLIN | EPOLLET;
    event.data.ptr = nullptr;
    ::epoll_ctl(m_poll, EPOLL_CTL_ADD, m_wakeup, &event);
}

ReadinessPoller::~ReadinessPoller()
{
    if (m_wakeup >= 0)
        ::close(m_wakeup);
    if (m_poll >= 0)
        ::close(m_poll);
}

bool ReadinessPoller::isValid() const
{
    return m_poll >= 0 && m_wakeup >= 0;
}

bool ReadinessPoller::add(qintptr socket, void *token)
{
    epoll_event event {};
    event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    event.data.ptr = token;
    return ::epoll_ctl(m_poll, EPOLL_CTL_ADD, int(socket), &event) == 0;
}

void ReadinessPoller::remove(qintptr socket)
{
    ::epoll_ctl(m_poll, EPOLL_CTL_DEL, int(socket), nullptr);
}

void ReadinessPoller::wait(int timeoutMs, std::vector<Event> *events)
{
    events->clear();
    epoll_event ready[maxEventsPerWait];
    const int count = ::epoll_wait(m_poll, ready, maxEventsPerWait, timeoutMs);
    for (int i = 0; i < count; ++i) {
        Event event;
        event.token = ready[i].data.ptr;
        if (!event.token) {
            // Reset the counter so that the next wake() is an edge again.
            std::uint64_t value = 0;
            while (::read(m_wakeup, &value, sizeof value) < 0 && errno == EINTR) { }
        }
        event.readable = ready[i].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR);
        event.writable = ready[i].events & (EPOLLOUT | EPOLLHUP | EPOLLERR);
        events->push_back(event);
    }
}

void ReadinessPoller::wake()
{
    const std::uint64_t one = 1;
    while (::write(m_wakeup, &one, sizeof one) < 0 && errno == EINTR) { }
}
