/*
 * Adds numbered requests to a RequestLog and reads them back through entries(). The path holds the
 * number of the request, so a lost, repeated or misplaced entry shows at once. Clearing and adding
 * again then checks that the log starts afresh.
 */
#include "simulators/service/RequestLog.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

// The request log keeps the newest entries, oldest first, however often it wrapped around.
class TestRequestLog : public QObject
{
    Q_OBJECT

private slots:
    void keepsTheNewestInOrder_data();
    void keepsTheNewestInOrder();
};

void TestRequestLog::keepsTheNewestInOrder_data()
{
    QTest::addColumn<int>("added");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("full") << RequestLog::maxEntries;
    QTest::newRow("one more") << RequestLog::maxEntries + 1;
    QTest::newRow("wrapped twice and a half") << RequestLog::maxEntries * 5 / 2;
}

void TestRequestLog::keepsTheNewestInOrder()
{
    QFETCH(int, added);
    RequestLog log;
    for (int i = 0; i < added; ++i)
        log.add("GET", "/" + QByteArray::number(i), "token=secret", {}, 0, 200);
    const QJsonArray entries = log.entries();
    const int kept = std::min(added, int(RequestLog::maxEntries));
    QCOMPARE(entries.size(), kept);
    // The oldest entry kept is number added - kept. With one more than maxEntries added that is 1,
    // so "/0" is gone and "/1" comes first.
    for (int i = 0; i < kept; ++i)
        QCOMPARE(entries[i].toObject()["path"].toString(), "/" + QString::number(added - kept + i));
    // The token went in as "secret" and must come out masked.
    if (kept > 0)
        QCOMPARE(entries.last().toObject()["query"].toString(), QString("token=***"));
    // In the wrapped rows this clears a log whose oldest entry need not be in the first slot; the
    // next entry must still come out first.
    log.clear();
    QCOMPARE(log.entries().size(), 0);
    log.add("PUT", "/after", {}, {}, 0, 200);
    QCOMPARE(log.entries().first().toObject()["path"].toString(), QString("/after"));
}

QTEST_GUILESS_MAIN(TestRequestLog)
#include "tst_requestlog.moc"
