#include "simulators/service/DevDatabase.h"
#include "simulators/service/WalCheckpointer.h"

#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <vector>

// The service's database on its own: what the log of its writes leaves in the file.
class TestDevDatabase : public QObject
{
    Q_OBJECT

private slots:
    void longLogIsCheckpointed();
    void chargesWrittenTogetherLandAlone();
};

void TestDevDatabase::longLogIsCheckpointed()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("service.sqlite");
    DevDatabase database;
    QString error;
    QVERIFY2(database.open(path, { "demo", "digest", "place", 10, 1 }, &error), qPrintable(error));
    // Until a checkpoint, the file holds the header written when the log was switched on.
    const qint64 before = QFileInfo(path).size();
    for (int i = 0; i <= WalCheckpointer::framesPerCheckpoint; ++i)
        QVERIFY(database.setPoints("demo", i));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > before, 10000);
    QCOMPARE(database.account("demo")->points, WalCheckpointer::framesPerCheckpoint);
}

// Charges that come at once share a transaction; each still lands, or fails, on its own. A
// charge without a path breaks the record's NOT NULL after its point was deducted.
void TestDevDatabase::chargesWrittenTogetherLandAlone()
{
    QTemporaryDir dir;
    DevDatabase database;
    QString error;
    QVERIFY2(database.open(
                 dir.filePath("service.sqlite"), { "demo", "digest", "place", 100, 1 }, &error),
        qPrintable(error));
    const int accountId = database.account("demo")->id;
    const int threads = 8;
    const int perThread = 10;
    std::vector<std::vector<int>> balances(threads);
    std::vector<int> failures(threads, 0);
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t) {
        callers.emplace_back([&, t] {
            const QString path = t == 0 ? QString() : QStringLiteral("/checkwithhandle");
            for (int i = 0; i < perThread; ++i) {
                try {
                    const auto charge
                        = database.charge(accountId, "110101199003077777", {}, path, true);
                    if (charge.result == DevDatabase::Charge::Charged)
                        balances[t].push_back(charge.balance);
                } catch (const DevDatabase::Failure &) {
                    ++failures[t];
                }
            }
        });
    }
    for (auto &caller : callers)
        caller.join();
    QCOMPARE(failures[0], perThread);
    QSet<int> seen;
    for (int t = 1; t < threads; ++t) {
        QCOMPARE(failures[t], 0);
        for (int balance : balances[t])
            seen.insert(balance);
    }
    const int landed = (threads - 1) * perThread;
    QCOMPARE(seen.size(), landed);
    QCOMPARE(database.account("demo")->points, 100 - landed);
    QCOMPARE(database.latestRecords(1000).size(), landed);
}

QTEST_GUILESS_MAIN(TestDevDatabase)
#include "tst_devdatabase.moc"
