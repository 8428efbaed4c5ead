#ifndef VESKAR_LOADRUN_H
#define VESKAR_LOADRUN_H

#include <QVector>

#include <functional>
#include <string>

namespace httplib {
class Client;
}

// Several clients, each on its own thread and keep-alive connection, sending one request after
// another for a fixed time or until a number of requests is reached.
struct LoadPlan
{
    int clients = 16;
    double seconds = 2; // 0: no time limit
    int requests = 0; // over all clients; 0: no limit
};

struct LoadResult
{
    int passed = 0;
    int failed = 0;
    double seconds = 0;
    QVector<double> latenciesMs; // of every passed request

    double perSecond() const { return seconds > 0 ? passed / seconds : 0; }
};

// `request` sends one request and says whether its answer was the expected one, checked
// without parsing (the load generator must cost both servers alike, and little); `idle` runs
// on the calling thread every 10 ms meanwhile.
using LoadRequest = std::function<bool(httplib::Client &, std::string *failure)>;
LoadResult runLoad(
    int port, const LoadPlan &plan, const LoadRequest &request, const std::function<void()> &idle);

#endif // VESKAR_LOADRUN_H
