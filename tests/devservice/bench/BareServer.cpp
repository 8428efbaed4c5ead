/*
 * Serves two fixed replies on a free loopback port: one to a GET, one to a PUT whose body it first
 * reads to the end, so what is measured is the cost of the HTTP exchange.
 */
#include "tests/devservice/bench/BareServer.h"

#include "platform/ListenBacklog.h"

#include <httplib.h>

#include <cstdio>

namespace {

const char json[] = "application/json; charset=utf-8";

} // namespace

int BareServer::serve(const std::string &checkReply, const std::string &verifyReply)
{
    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(threads); };
    server.set_payload_max_length(8 * 1024 * 1024);
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(100000);
    qintptr listening = -1;
    // Keeps the descriptor that widenListenBacklog needs; bind_to_any_port runs this callback
    // before it returns. It replaces the library's default options, hence the explicit call to
    // them.
    server.set_socket_options([&listening](int socket) {
        httplib::default_socket_options(socket);
        listening = socket;
    });
    server.Get("/checkclientqrcode", [&](const httplib::Request &, httplib::Response &response) {
        response.set_content(checkReply, json);
    });
    server.Put("/checkwithidcard",
        [&](const httplib::Request &request, httplib::Response &response,
            const httplib::ContentReader &reader) {
            std::string body;
            body.reserve(request.get_header_value<uint64_t>("Content-Length"));
            reader([&](const char *data, size_t length) {
                body.append(data, length);
                return true;
            });
            response.set_content(verifyReply, json);
        });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port < 0 || !widenListenBacklog(listening))
        return 1;
    // Printed once the port is bound, and flushed because stdout into a pipe is block-buffered:
    // the parent waits for this line.
    std::printf("listening on http://127.0.0.1:%d\n", port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
