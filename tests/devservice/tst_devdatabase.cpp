#include "simulators/service/DevDatabase.h"
#include "simulators/service/WalCheckpointer.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The service's database on its own: what the log of its writes leaves in the file.
class TestDevDatabase : public QObject
{
    Q_OBJECT

private slots:
    void longLogIsCheckpointed();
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

QTEST_GUILESS_MAIN(TestDevDatabase)
#include "tst_devdatabase.moc"
