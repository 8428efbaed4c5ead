/*
 * Drives one port with several client threads and gathers their results in a shared tally. Each
 * client loops until the time or the common count of requests runs out, then merges its latencies
 * under the mutex. The calling thread meanwhile polls the number still running and calls `idle`.
 */
#include "tests/devservice/bench/LoadRun.h"

#include <httplib.h>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Tally
{
    std::atomic<int> started { 0 };
    std::atomic<int> passed { 0 };
    std::atomic<int> failed { 0 };
    std::atomic<int> running { 0 };
    std::mutex mutex;
    QVector<double> latenciesMs;
};

void client(int port, const LoadPlan &plan, const QElapsedTimer &clock, const LoadRequest &request,
    Tally &tally)
{
    httplib::Client http("127.0.0.1", port);
    http.set_keep_alive(true);
    http.set_tcp_nodelay(true); // as QNetworkAccessManager does
    http.set_read_timeout(60); // a slow build's record list takes seconds
    std::string failure;
    QVector<double> latencies;
    const qint64 deadlineNs = qint64(plan.seconds * 1e9);
    for (;;) {
        if (plan.seconds > 0 && clock.nsecsElapsed() >= deadlineNs)
            break;
        // The ticket is drawn before sending: with requests = 5, tickets 0 to 4 go out whatever
        // the number of clients.
        if (plan.requests > 0 && tally.started++ >= plan.requests)
            break;
        const qint64 start = clock.nsecsElapsed();
        if (request(http, &failure)) {
            tally.passed++;
            latencies.append((clock.nsecsElapsed() - start) / 1e6);
        } else if (tally.failed++ == 0) {
            std::fprintf(stderr, "first failure: %s\n", failure.substr(0, 300).c_str());
        }
    }
    std::lock_guard<std::mutex> lock(tally.mutex);
    tally.latenciesMs += latencies;
    tally.running--;
}

} // namespace

LoadResult runLoad(
    int port, const LoadPlan &plan, const LoadRequest &request, const std::function<void()> &idle)
{
    Tally tally;
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> threads;
    tally.running = plan.clients;
    for (int i = 0; i < plan.clients; ++i)
        threads.emplace_back(
            client, port, std::cref(plan), std::cref(clock), std::cref(request), std::ref(tally));
    while (tally.running > 0) {
        idle();
        QThread::msleep(10);
    }
    // A client may still hold the tally's mutex when `running` reaches zero, so the tally must
    // outlive the joins.
    for (auto &thread : threads)
        thread.join();
    // The time includes requests still under way at the deadline and up to about 10 ms of polling.
    return { tally.passed, tally.failed, clock.nsecsElapsed() / 1e9, tally.latenciesMs };
}
