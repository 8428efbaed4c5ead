#ifndef VESKAR_HTTPROUTER_H
#define VESKAR_HTTPROUTER_H

#include <QtGlobal>

#include <httplib.h>

#include <functional>

// cpp-httplib's server for what it does well, parsing a request, routing it and writing the
// reply, while the connections are HttpConnections': the listening thread hands every accepted
// socket on at once instead of holding a thread of the pool for the connection's life.
class HttpRouter : public httplib::Server
{
public:
    using Adopt = std::function<void(qintptr socket)>;

    explicit HttpRouter(Adopt adopt);

    // Parses, routes and answers the request in `stream`; true when the connection ends after
    // the reply (asked for by `closeAfter`, by the client, or for a request it could not read).
    bool answer(httplib::Stream &stream, bool closeAfter);

private:
    bool process_and_close_socket(socket_t sock) override;

    Adopt m_adopt;
};

#endif // VESKAR_HTTPROUTER_H
