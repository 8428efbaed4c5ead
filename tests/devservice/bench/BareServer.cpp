#include "tests/devservice/bench/BareServer.h"

#include "simulators/service/DevServer.h"

#include <httplib.h>

BareServer::BareServer(const std::string &path, const std::string &body)
    : m_server(std::make_unique<httplib::Server>())
{
    m_server->new_task_queue = [] { return new httplib::ThreadPool(128); };
    m_server->set_tcp_nodelay(true);
    m_server->Get(path, [body](const httplib::Request &, httplib::Response &response) {
        response.set_content(body, "application/json; charset=utf-8");
    });
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
}

BareServer::~BareServer()
{
    m_server->stop();
    m_thread.join();
}
