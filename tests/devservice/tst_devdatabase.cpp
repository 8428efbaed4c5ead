#include "simulators/service/DevDatabase.h"
#include "simulators/service/WalCheckpointer.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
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
    void olderFileListsRecordsInOrder();
};

namespace {

// Runs `statements` on the file at `path` through a connection of its own.
QStringList runOn(const QString &path, const QStringList &statements)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "fixture");
        db.setDatabaseName(path);
        if (!db.open())
            return { db.lastError().text() };
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            if (!query.exec(statement))
                return { query.lastError().text() };
            while (query.next())
                rows << query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase("fixture");
    return rows;
}

} // namespace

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

void TestDevDatabase::olderFileListsRecordsInOrder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("service.sqlite");
    // A file from before the list's own index, its rows written out of time order. Rows of
    // equal times are listed in the order they were written, whatever their other columns.
    QCOMPARE(runOn(path,
                 { "CREATE TABLE records (id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL,"
                   " created TEXT NOT NULL, person_id TEXT NOT NULL, actual_cost INTEGER NOT NULL,"
                   " balance INTEGER NOT NULL, path TEXT NOT NULL, passed INTEGER NOT NULL)",
                     "CREATE INDEX records_by_time ON records (account_id, created)",
                     "INSERT INTO records VALUES"
                     " (1, 1, '2026-12-21 10:00:05', '9', 1, 9, '/checkwithhandle', 1),"
                     " (2, 1, '2026-12-21 10:00:00', 'first', 1, 10, '/checkwithidcard', 1),"
                     " (3, 2, '2026-12-21 10:00:01', 'other account', 1, 5, '/checkwithidcard', 1),"
                     " (4, 1, '2026-12-21 10:00:05', '1', 1, 1, '/checkwithhandle', 0),"
                     " (5, 1, '2026-12-21 09:59:59', 'before', 1, 11, '/checkwithidcard', 1),"
                     " (6, 1, '2026-12-21 10:00:10', 'last', 2, 0, '/checkwithidcard', 1),"
                     " (7, 1, '2026-12-21 10:00:11', 'after', 1, 0, '/checkwithidcard', 1)" }),
        QStringList());
    DevDatabase database;
    QString error;
    QVERIFY2(database.open(path, { "demo", "digest", "place", 10, 1 }, &error), qPrintable(error));
    QStringList listed;
    database.forEachRecord(1, "2026-12-21 10:00:00", "2026-12-21 10:00:10",
        [&listed](const DevDatabase::ListedRecord &record) {
            listed << QStringLiteral("%1 %2 %3 %4")
                          .arg(QString::fromUtf8(record.created.data(), int(record.created.size())))
                          .arg(QString::fromUtf8(
                              record.personId.data(), int(record.personId.size())))
                          .arg(record.actualCost)
                          .arg(record.balance);
        });
    QCOMPARE(listed,
        QStringList({ "2026-12-21 10:00:00 first 1 10", "2026-12-21 10:00:05 9 1 9",
            "2026-12-21 10:00:05 1 1 1", "2026-12-21 10:00:10 last 2 0" }));
    // The narrower index gave way to the list's own.
    QCOMPARE(runOn(path,
                 { "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'records'"
                   " ORDER BY name" }),
        QStringList({ "records_listed" }));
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
