#include "platform/SingleInstanceGuard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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
    void lockLiesInAPrivateFolder_data();
    void lockLiesInAPrivateFolder();
    void nameTakenByAnotherProgramDoesNotKeepItOut();

private:
    std::unique_ptr<QProcess> startHolder(QByteArray *said = nullptr);

    QString m_key;
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<QTemporaryDir> m_private;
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
    // The temporary, runtime and cache folders of this test and of the holders it starts.
    m_private = std::make_unique<QTemporaryDir>(); // mode 0700
    QVERIFY(m_private->isValid());
    QVERIFY(QDir(m_private->path()).mkpath("runtime"));
    QVERIFY(QFile::setPermissions(
        m_private->filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_private->filePath("runtime")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_private->filePath("cache")));
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
}

std::unique_ptr<QProcess> TestSingleInstanceGuard::startHolder(QByteArray *said)
{
    auto holder = std::make_unique<QProcess>();
    holder->start(QCoreApplication::applicationDirPath() + "/veskar-guard-holder", { m_key });
    holder->waitForReadyRead(5000);
    const QByteArray line = holder->readLine().trimmed();
    if (said)
        *said = line;
    return holder;
}

void TestSingleInstanceGuard::liveCopyRefusesNextCopy_data()
{
    // clang-format off
    QTest::addColumn<bool>("cleaned");
    QTest::newRow("as it is") << false;
    QTest::newRow("temp folder emptied meanwhile") << true; // by a temp cleaner
    // clang-format on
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
    // clang-format off
    QTest::addColumn<bool>("killed");
    QTest::newRow("normal exit") << false;
    QTest::newRow("killed with SIGKILL") << true; // frees nothing itself
    // clang-format on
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

void TestSingleInstanceGuard::lockLiesInAPrivateFolder_data()
{
    // clang-format off
    QTest::addColumn<QString>("runtime"); // what XDG_RUNTIME_DIR names
    QTest::addColumn<QString>("folder");  // where the lock must lie
    QTest::newRow("private runtime folder") << "runtime" << "runtime";
    QTest::newRow("runtime folder others may write") << "shared" << "cache/veskar";
    QTest::newRow("no runtime folder") << "" << "cache/veskar";
    // clang-format on
}

// A folder other users may write to would let them plant the lock file or take it away.
void TestSingleInstanceGuard::lockLiesInAPrivateFolder()
{
    QFETCH(QString, runtime);
    QFETCH(QString, folder);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    QVERIFY(QDir(m_private->path()).mkpath("shared"));
    QVERIFY(QFile::setPermissions(m_private->filePath("shared"), QFile::Permissions(0x7777)));
    qputenv("XDG_RUNTIME_DIR",
        runtime.isEmpty() ? QByteArray() : QFile::encodeName(m_private->filePath(runtime)));
    {
        SingleInstanceGuard guard(m_key);
        QVERIFY(!guard.anotherCopyRuns());
        QCOMPARE(QFileInfo(guard.lockFile()).absolutePath(), m_private->filePath(folder));
        QVERIFY(SingleInstanceGuard(m_key).anotherCopyRuns());
    }
    qputenv("XDG_RUNTIME_DIR", saved);
    const QFile::Permissions others = QFile::WriteGroup | QFile::WriteOther | QFile::ReadOther;
    QCOMPARE(QFileInfo(m_private->filePath(folder)).permissions() & others, QFile::Permissions());
}

// Another local user once bound the socket name the guard used to be and kept every copy of
// the client from starting: names anyone can bind take no part in the guard.
void TestSingleInstanceGuard::nameTakenByAnotherProgramDoesNotKeepItOut()
{
    const QByteArray name = "veskar/" + m_key.toUtf8() + '/'
        + QCryptographicHash::hash(QDir::tempPath().toUtf8(), QCryptographicHash::Sha1)
              .toHex()
              .left(16);
    const int squatter = socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(squatter >= 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
    QCOMPARE(bind(squatter, reinterpret_cast<const sockaddr *>(&address), length), 0);
    QVERIFY(!SingleInstanceGuard(m_key).anotherCopyRuns());
    close(squatter);
}

QTEST_GUILESS_MAIN(TestSingleInstanceGuard)
#include "tst_singleinstanceguard.moc"
