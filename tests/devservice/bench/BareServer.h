#ifndef VESKAR_BARESERVER_H
#define VESKAR_BARESERVER_H

#include <string>

// The floor: cpp-httplib doing only what any server of these requests must do, with what the
// service gives its connections: the system's full listen backlog, no delayed ACKs, bodies up
// to the service's bound, keep-alive without a count of requests, and a pool of 128 threads
// (the library holds one per open connection, so it needs one per client). It answers the
// client check with the service's reply and reads a verification's whole body before it
// answers with a verdict of the service's shape. Runs in a process of its own, as the service
// does, so that both are measured alike.
class BareServer
{
public:
    static const int threads = 128;

    // Serves on a free loopback port until killed, after printing "listening on http://...".
    static int serve(const std::string &checkReply, const std::string &verifyReply);
};

#endif // VESKAR_BARESERVER_H
