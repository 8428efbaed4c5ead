#include "app/QCheckThread.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>

class TestCheckThread : public QObject
{
    Q_OBJECT

private slots:
    void firstSignalComesAfterOneInterval();
    void destroyingWhileAsleepEndsAfterOneMoreSignal();
    void destroyingRightAfterStartDoesNotHang();
};

void TestCheckThread::firstSignalComesAfterOneInterval()
{
    QCheckThread thread;
    QSignalSpy spy(&thread, &QCheckThread::CheckClient);
    thread.start(QThread::InheritPriority);
    QTest::qWait(1500);
    QCOMPARE(spy.count(), 0);
    QVERIFY(spy.wait(2000));
    QCOMPARE(spy.count(), 1);
}

void TestCheckThread::destroyingWhileAsleepEndsAfterOneMoreSignal()
{
    auto thread = std::make_unique<QCheckThread>();
    std::atomic_int emitted{0};
    // Direct connection: counts emissions even while the GUI thread blocks in the destructor.
    connect(thread.get(), &QCheckThread::CheckClient, this, [&] { ++emitted; },
            Qt::DirectConnection);
    thread->start(QThread::InheritPriority);
    QTRY_COMPARE_WITH_TIMEOUT(emitted.load(), 1, 4000);
    thread.reset();
    QCOMPARE(emitted.load(), 2);
}

void TestCheckThread::destroyingRightAfterStartDoesNotHang()
{
    auto thread = std::make_unique<QCheckThread>();
    thread->start(QThread::InheritPriority);
    thread.reset(); // returns after the first interval instead of waiting forever
}

QTEST_GUILESS_MAIN(TestCheckThread)
#include "tst_checkthread.moc"
