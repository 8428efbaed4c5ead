#include "platform/SingleInstanceGuard.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The guard of another process, in a helper that can be ended normally or killed.
class TestSingleInstanceGuard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void liveCopyRefusesNextCopy_data();
    void liveCopyRefusesNextCopy();
    void copyEndedMayRestart_data();
    void copyEndedMayRestart();
    void releasedWhenDestroyed();

private:
    std::unique_ptr<QProcess> startHolder(QByteArray *said = nullptr);

    QString m_key;
    std::unique_ptr<QTemporaryDir> m_tmp;
};

void TestSingleInstanceGuard::init()
{
    // Never the client's own key: a client running beside the tests is left alone.
    m_key = QStringLiteral("veskarGuardTest%1_%2")
                .arg(QCoreApplication::applicationPid())
                .arg(QString::fromLatin1(QTest::currentTestFunction()));
}

void TestSingleInstanceGuard::initTestCase()
{
    // The temporary folder of this test and of the holders it starts.
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
}

std::unique_ptr<QProcess> TestSingleInstanceGuard::startHolder(QByteArray *said)
{
    auto holder = std::make_unique<QProcess>();
    holder->start(QCoreApplication::applicationDirPath() + "/veskar-guard-holder", {m_key});
    holder->waitForReadyRead(5000);
    const QByteArray line = holder->readLine().trimmed();
    if (said)
        *said = line;
    return holder;
}

void TestSingleInstanceGuard::liveCopyRefusesNextCopy_data()
{
    QTest::addColumn<bool>("cleaned");
    QTest::newRow("as it is") << false;
    QTest::newRow("temp folder emptied meanwhile") << true; // by a temp cleaner
}

void TestSingleInstanceGuard::liveCopyRefusesNextCopy()
{
    QFETCH(bool, cleaned);
    QByteArray said;
    auto holder = startHolder(&said);
    QCOMPARE(said, QByteArray("held"));
    if (cleaned) {
        QVERIFY(QDir(m_tmp->path()).removeRecursively());
        QVERIFY(QDir().mkpath(m_tmp->path()));
    }
    QVERIFY(SingleInstanceGuard(m_key).anotherCopyRuns());
    auto second = startHolder(&said);
    QCOMPARE(said, QByteArray("refused"));
    QVERIFY(second->waitForFinished(5000));
    holder->write("\n");
    QVERIFY(holder->waitForFinished(5000));
}

void TestSingleInstanceGuard::copyEndedMayRestart_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("normal exit") << false;
    QTest::newRow("killed with SIGKILL") << true; // frees nothing itself
}

void TestSingleInstanceGuard::copyEndedMayRestart()
{
    QFETCH(bool, killed);
    QByteArray said;
    auto holder = startHolder(&said);
    QCOMPARE(said, QByteArray("held"));
    if (killed)
        holder->kill();
    else
        holder->write("\n");
    QVERIFY(holder->waitForFinished(5000));
    QCOMPARE(holder->exitStatus(), killed ? QProcess::CrashExit : QProcess::NormalExit);

    SingleInstanceGuard guard(m_key);
    QVERIFY(!guard.anotherCopyRuns());
    // And the new copy is guarded in its turn.
    auto next = startHolder(&said);
    QCOMPARE(said, QByteArray("refused"));
    QVERIFY(next->waitForFinished(5000));
}

void TestSingleInstanceGuard::releasedWhenDestroyed()
{
    {
        SingleInstanceGuard guard(m_key);
        QVERIFY(!guard.anotherCopyRuns());
    }
    QByteArray said;
    auto holder = startHolder(&said);
    QCOMPARE(said, QByteArray("held"));
    holder->write("\n");
    QVERIFY(holder->waitForFinished(5000));
}

QTEST_GUILESS_MAIN(TestSingleInstanceGuard)
#include "tst_singleinstanceguard.moc"
