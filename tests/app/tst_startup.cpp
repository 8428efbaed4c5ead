#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Starts the real client the way an operator's desktop does, in a run folder of its own. Each
// test case gets a private temporary directory for the instance guard, so a client running on
// the same machine is never seen.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void secondCopyExitsAtOnceAndCrashDoesNotBlock();
    void closingTheWindowEndsTheProcessAndReleasesTheGuard();
    void boxBeforeAnyWindowEnds_data();
    void boxBeforeAnyWindowEnds();
    void readerThreadRunsUnlessCardsAreReadOnDemand_data();
    void readerThreadRunsUnlessCardsAreReadOnDemand();

private:
    std::unique_ptr<QProcess> startClient(const QProcessEnvironment &env);
    static QString runTool(const QProcessEnvironment &env, const QString &program,
                           const QStringList &arguments);
    static bool waitForOutput(QProcess &process, const QByteArray &text, int timeoutMs);
    QProcessEnvironment environment() const;

    // A virtual X server for the cases an operator's hands are needed for; empty without Xvfb.
    QProcessEnvironment startDisplay();
    QString findWindow(const QProcessEnvironment &env, const QString &title);

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QProcess> xserver;
    QString xdotool;
};

void TestStartup::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    QDir(dir->path()).mkpath("tmp");
    QDir(dir->path()).mkpath("config");
    QFile user(dir->filePath("user.ini"));
    QVERIFY(user.open(QIODevice::WriteOnly));
    // A token of an earlier installation, stored plain, is taken as it is.
    user.write("[netbar]\ntoken=LEGACY-TOKEN\ntitle=维斯卡实名辅助客户端\n");
    user.close();
    QFile conf(dir->filePath("conf.ini"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("[service]\nbaseurl=http://127.0.0.1:9\n");
}

void TestStartup::cleanup()
{
    if (xserver) {
        xserver->terminate();
        xserver->waitForFinished(5000);
        xserver.reset();
    }
    dir.reset();
}

QProcessEnvironment TestStartup::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", dir->filePath("tmp"));
    env.insert("XDG_CONFIG_HOME", dir->filePath("config"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

std::unique_ptr<QProcess> TestStartup::startClient(const QProcessEnvironment &env)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(dir->path());
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(VESKAR_BIN_DIR "/veskar", {});
    process->waitForStarted();
    return process;
}

QString TestStartup::runTool(const QProcessEnvironment &env, const QString &program,
                             const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    tool.waitForFinished(15000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

bool TestStartup::waitForOutput(QProcess &process, const QByteArray &text, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QByteArray seen;
    while (!deadline.hasExpired()) {
        process.waitForReadyRead(100);
        seen += process.readAll();
        if (seen.contains(text))
            return true;
        if (process.state() == QProcess::NotRunning)
            return false;
    }
    return false;
}

void TestStartup::secondCopyExitsAtOnceAndCrashDoesNotBlock()
{
    const QProcessEnvironment env = environment();
    auto first = startClient(env);
    QVERIFY2(waitForOutput(*first, "wzytj=0", 15000), "the first copy did not show its window");

    // Refused silently, and still so after a temp cleaner emptied the temporary folder.
    for (bool cleaned : {false, true}) {
        if (cleaned) {
            QVERIFY(QDir(dir->filePath("tmp")).removeRecursively());
            QVERIFY(QDir(dir->path()).mkpath("tmp"));
        }
        auto second = startClient(env);
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(second->readAll().isEmpty());
    }

    first->kill(); // SIGKILL: the guard is freed by the kernel alone
    QVERIFY(first->waitForFinished(5000));

    auto third = startClient(env);
    QVERIFY2(waitForOutput(*third, "wzytj=0", 15000), "a copy after a crash was refused");
    third->kill();
    third->waitForFinished(5000);
}

QProcessEnvironment TestStartup::startDisplay()
{
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    xdotool = QStandardPaths::findExecutable("xdotool");
    if (xvfb.isEmpty() || xdotool.isEmpty())
        return {};
    // Xvfb picks a free display itself and names it on the given descriptor.
    xserver = std::make_unique<QProcess>();
    xserver->start(xvfb, {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    if (!xserver->waitForStarted())
        return {};
    QByteArray number;
    while (!number.endsWith('\n') && xserver->waitForReadyRead(10000))
        number += xserver->readAllStandardOutput();
    if (number.trimmed().isEmpty())
        return {};
    const QString display = ":" + QString::fromLatin1(number.trimmed());

    QProcessEnvironment env = environment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
}

QString TestStartup::findWindow(const QProcessEnvironment &env, const QString &title)
{
    return runTool(env, xdotool, {"search", "--sync", "--onlyvisible", "--name", title})
            .split('\n')
            .value(0)
            .trimmed();
}

void TestStartup::closingTheWindowEndsTheProcessAndReleasesTheGuard()
{
    const QProcessEnvironment env = startDisplay();
    if (env.isEmpty())
        QSKIP("Xvfb and xdotool are needed to close the window as an operator does");

    auto client = startClient(env);
    QVERIFY2(waitForOutput(*client, "wzytj=0", 15000), "the client did not show its window");
    const QString window = findWindow(env, "^Veskar$");
    QVERIFY2(!window.isEmpty(), "no window titled Veskar");

    // Kept for people to look at; an operator sees this picture.
    const QString shots = QStringLiteral(VESKAR_BIN_DIR "/../screenshots");
    QDir().mkpath(shots);
    runTool(env, "import", {"-window", "root", shots + "/mainwindow.png"});

    // The close button in the header, 770,10 18x18.
    runTool(env, xdotool, {"mousemove", "--window", window, "779", "19", "click", "1"});
    QVERIFY2(client->waitForFinished(6000), "closing the window did not end the client");
    QCOMPARE(client->exitStatus(), QProcess::NormalExit);
    QCOMPARE(client->exitCode(), 0);

    auto next = startClient(env);
    QVERIFY2(waitForOutput(*next, "wzytj=0", 15000), "a copy after a normal exit was refused");
    next->kill();
    next->waitForFinished(5000);
}

void TestStartup::boxBeforeAnyWindowEnds_data()
{
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<QByteArray>("said");
    QTest::newRow("no machine code") << "machine" << QByteArray("get machine code error");
    // Told before the login dialog opens, not after the operator spent an SMS code on it.
    QTest::newRow("token key cannot be made") << "key" << QByteArray("token key not writable=");
}

void TestStartup::boxBeforeAnyWindowEnds()
{
    QFETCH(QString, trouble);
    QFETCH(QByteArray, said);
    QProcessEnvironment env = startDisplay();
    if (env.isEmpty())
        QSKIP("Xvfb and xdotool are needed to answer the message box");
    if (trouble == "machine") {
        // No machine id, so no system UUID.
        env.insert("VESKAR_HWID_MACHINE_ID", dir->filePath("missing"));
    } else {
        // No stored token, and a configuration folder below a plain file: no key can be made.
        QVERIFY(QFile::remove(dir->filePath("user.ini")));
        env.insert("XDG_CONFIG_HOME", dir->filePath("conf.ini") + "/config");
    }

    auto client = startClient(env);
    QVERIFY(waitForOutput(*client, said, 15000));
    const QString box = findWindow(env, "^提示$");
    QVERIFY2(!box.isEmpty(), "no information box");
    QVERIFY(runTool(env, xdotool, {"search", "--name", "^QLoginDialog$"}).isEmpty());
    runTool(env, xdotool, {"key", "--window", box, "Return"});
    QVERIFY(client->waitForFinished(6000));
    QCOMPARE(client->exitCode(), 0);
    QVERIFY(!client->readAll().contains("wzytj="));
}

void TestStartup::readerThreadRunsUnlessCardsAreReadOnDemand_data()
{
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<bool>("polls");
    QTest::newRow("no switch") << QByteArray() << true;
    QTest::newRow("shoudongduka=0") << QByteArray("[model]\nshoudongduka=0\n") << true;
    QTest::newRow("shoudongduka=2") << QByteArray("[model]\nshoudongduka=2\n") << true;
    QTest::newRow("shoudongduka=1") << QByteArray("[model]\nshoudongduka=1\n") << false;
}

void TestStartup::readerThreadRunsUnlessCardsAreReadOnDemand()
{
    QFETCH(QByteArray, model);
    QFETCH(bool, polls);
    QFile conf(dir->filePath("conf.ini"));
    QVERIFY(conf.open(QIODevice::Append));
    conf.write(model);
    conf.close();
    // A card on the simulated reader beside the client.
    QFile card(dir->filePath("cardsim.ini"));
    QVERIFY(card.open(QIODevice::WriteOnly));
    card.write("[card]\npresent=1\nname=张三\ncode=11010519900307123X\n");
    card.close();

    auto client = startClient(environment());
    QVERIFY2(waitForOutput(*client, "wzytj=0", 15000), "the client did not show its window");
    // The thread's record reaches the window's card entry point.
    QCOMPARE(waitForOutput(*client, "update_info: name=张三 id=11010519900307123X", polls ? 15000 : 3000),
             polls);
    client->kill();
    client->waitForFinished(5000);
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
