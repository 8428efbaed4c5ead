#include "simulators/service/DevDatabase.h"
#include "simulators/service/WalCheckpointer.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The service's database on its own: what the log of its writes leaves in the file.
class TestDevDatabase : public QObject
{
    Q_OBJECT

private slots:
    void longLogIsCheckpointed();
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

QTEST_GUILESS_MAIN(TestDevDatabase)
#include "tst_devdatabase.moc"
