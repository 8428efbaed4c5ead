#ifndef VESKAR_LOADRUN_H
#define VESKAR_LOADRUN_H

#include <functional>
#include <string>

namespace httplib {
class Client;
}

// Several clients, each on its own thread and keep-alive connection, sending one request after
// another for a fixed time.
struct LoadResult
{
    int passed = 0;
    int failed = 0;
    double seconds = 0;

    double perSecond() const { return seconds > 0 ? passed / seconds : 0; }
};

// `request` sends one request and says whether its answer was the expected one; `idle` runs on
// the calling thread every 10 ms meanwhile.
using LoadRequest = std::function<bool(httplib::Client &, std::string *failure)>;
LoadResult runLoad(const std::string &host, int port, int clients, int seconds,
    const LoadRequest &request, const std::function<void()> &idle);

#endif // VESKAR_LOADRUN_H
