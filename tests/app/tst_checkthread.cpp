#include "core/QCheckThread.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

class TestCheckThread : public QObject
{
    Q_OBJECT

private slots:
    void signalsFollowEachOtherByOneInterval();
    void destroyingWhileAsleepEndsWithoutAnotherSignal();
    void destroyingRightAfterStartDoesNotHang();
};

void TestCheckThread::signalsFollowEachOtherByOneInterval()
{
    const auto interval = 150ms;
    QCheckThread thread(interval);
    QList<qint64> stamps;
    QMutex stampsMutex;
    QElapsedTimer clock;
    // Direct connection: the time of the emission itself, not of its delivery.
    connect(
        &thread, &QCheckThread::CheckClient, this,
        [&] {
            QMutexLocker lock(&stampsMutex);
            stamps.append(clock.elapsed());
        },
        Qt::DirectConnection);
    clock.start();
    thread.start(QThread::InheritPriority);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QMutexLocker lock(&stampsMutex);
            return stamps.size() >= 3;
        }(),
        10000);
    QMutexLocker lock(&stampsMutex);
    // A loaded machine may make a signal late, never early.
    QVERIFY2(stamps[0] >= interval.count(), "first signal before one interval");
    for (int i = 1; i < stamps.size(); ++i)
        QVERIFY2(stamps[i] - stamps[i - 1] >= interval.count(), "signals closer than one interval");
}

void TestCheckThread::destroyingWhileAsleepEndsWithoutAnotherSignal()
{
    // An interval no test outlives: the destructor returns only because it wakes the sleep.
    auto thread = std::make_unique<QCheckThread>(1h);
    std::atomic_int emitted { 0 };
    connect(
        thread.get(), &QCheckThread::CheckClient, this, [&] { ++emitted; }, Qt::DirectConnection);
    thread->start(QThread::InheritPriority);
    QTRY_VERIFY(thread->isRunning());
    QTest::qWait(50); // let the worker reach its sleep
    thread.reset();
    QCOMPARE(emitted.load(), 0);
}

void TestCheckThread::destroyingRightAfterStartDoesNotHang()
{
    // Started and destroyed on a thread of its own, so that a lost stop fails the case instead
    // of hanging the suite; that thread is then left to end with the process.
    const auto destroyed = std::make_shared<std::atomic_bool>(false);
    std::thread([destroyed] {
        auto thread = std::make_unique<QCheckThread>(1h);
        thread->start(QThread::InheritPriority);
        thread.reset(); // a stop asked before the worker runs is not lost
        *destroyed = true;
    }).detach();
    QTRY_VERIFY2_WITH_TIMEOUT(
        destroyed->load(), "the destructor waits for a worker that missed the stop", 10000);
}

QTEST_GUILESS_MAIN(TestCheckThread)
#include "tst_checkthread.moc"
