#ifndef VESKAR_BARESERVER_H
#define VESKAR_BARESERVER_H

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

// The yardstick: cpp-httplib with the development service's threads and socket settings,
// answering one GET route with a fixed body and doing nothing else.
class BareServer
{
public:
    BareServer(const std::string &path, const std::string &body);
    ~BareServer();

    int port() const { return m_port; }

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = -1;
};

#endif // VESKAR_BARESERVER_H
