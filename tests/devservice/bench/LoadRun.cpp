#include "tests/devservice/bench/LoadRun.h"

#include <httplib.h>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

struct Tally
{
    std::atomic<int> passed { 0 };
    std::atomic<int> failed { 0 };
    std::atomic<int> running { 0 };
};

void client(const std::string &host, int port, qint64 deadlineMs, const QElapsedTimer &clock,
    const LoadRequest &request, Tally &tally)
{
    httplib::Client http(host, port);
    http.set_keep_alive(true);
    http.set_tcp_nodelay(true); // as QNetworkAccessManager does
    std::string failure;
    while (clock.elapsed() < deadlineMs) {
        if (request(http, &failure))
            tally.passed++;
        else if (tally.failed++ == 0)
            std::fprintf(stderr, "first failure: %s\n", failure.substr(0, 300).c_str());
    }
    tally.running--;
}

} // namespace

LoadResult runLoad(const std::string &host, int port, int clients, int seconds,
    const LoadRequest &request, const std::function<void()> &idle)
{
    Tally tally;
    tally.running = clients;
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back(client, std::cref(host), port, seconds * 1000LL, std::cref(clock),
            std::cref(request), std::ref(tally));
    while (tally.running > 0) {
        idle();
        QThread::msleep(10);
    }
    for (auto &thread : threads)
        thread.join();
    return { tally.passed, tally.failed, clock.elapsed() / 1000.0 };
}
