#include "simulators/service/HttpRouter.h"

namespace {

// Runs each task on the listening thread: the only task is handing a socket on.
class ImmediateTasks : public httplib::TaskQueue
{
public:
    void enqueue(std::function<void()> task) override { task(); }
    void shutdown() override { }
};

} // namespace

HttpRouter::HttpRouter(Adopt adopt)
    : m_adopt(std::move(adopt))
{
    new_task_queue = [] { return new ImmediateTasks; };
}

bool HttpRouter::answer(httplib::Stream &stream, bool closeAfter)
{
    bool closing = false;
    const bool answered = process_request(stream, closeAfter, closing, nullptr);
    return closeAfter || closing || !answered;
}

bool HttpRouter::process_and_close_socket(socket_t sock)
{
    m_adopt(qintptr(sock));
    return true;
}
