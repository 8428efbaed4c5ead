#include "core/MachineCode.h"
#include "tests/support/CardOnReader.h"
#include "tests/support/TestHttpServer.h"

#include "tests/support/FormGeometry.h"
#include "tests/support/XDisplay.h"
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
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
    void asksTheServiceAtStartThenChecksEveryTwoSeconds();
    void startsWithoutLoadingImagePlugins();
    void boxBeforeAnyWindowEnds_data();
    void boxBeforeAnyWindowEnds();
    void loginGivenUpEndsWithoutAWindow_data();
    void loginGivenUpEndsWithoutAWindow();
    void loginAgainFromTheMainWindow();
    void readerThreadRunsUnlessCardsAreReadOnDemand_data();
    void readerThreadRunsUnlessCardsAreReadOnDemand();

private:
    std::unique_ptr<QProcess> startClient(const QProcessEnvironment &env);
    static bool waitForOutput(QProcess &process, const QByteArray &text, int timeoutMs);
    QProcessEnvironment environment() const;

    // A virtual X server for the cases an operator's hands are needed for; empty without Xvfb.
    QProcessEnvironment startDisplay();

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<XDisplay> x;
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
    x.reset();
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
    for (bool cleaned : { false, true }) {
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
    if (!XDisplay::toolsPresent())
        return {};
    x = std::make_unique<XDisplay>();
    return x->start(QSize(1024, 768)) ? x->environment(environment()) : QProcessEnvironment();
}

void TestStartup::closingTheWindowEndsTheProcessAndReleasesTheGuard()
{
    const QProcessEnvironment env = startDisplay();
    if (env.isEmpty())
        QSKIP("Xvfb and xdotool are needed to close the window as an operator does");

    auto client = startClient(env);
    QVERIFY2(waitForOutput(*client, "wzytj=0", 15000), "the client did not show its window");
    const QString window = x->waitForWindow("^Veskar$");
    QVERIFY2(!window.isEmpty(), "no window titled Veskar");

    // Kept for people to look at; an operator sees this picture.
    x->screenshot(VESKAR_BIN_DIR "/../screenshots/mainwindow.png");

    // The close button in the header.
    x->click(window, formWidgetRect("mainwindow/Veskar.ui", "pushButton_6").center());
    QVERIFY2(client->waitForFinished(6000), "closing the window did not end the client");
    QCOMPARE(client->exitStatus(), QProcess::NormalExit);
    QCOMPARE(client->exitCode(), 0);

    auto next = startClient(env);
    QVERIFY2(waitForOutput(*next, "wzytj=0", 15000), "a copy after a normal exit was refused");
    next->kill();
    next->waitForFinished(5000);
}

void TestStartup::asksTheServiceAtStartThenChecksEveryTwoSeconds()
{
    TestHttpServer server;
    QFile conf(dir->filePath("conf.ini"));
    QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    conf.write("[service]\nbaseurl=" + server.baseUrl() + "\n");
    conf.close();
    QFile program(VESKAR_BIN_DIR "/veskar");
    QVERIFY(program.open(QIODevice::ReadOnly));
    const QByteArray md5
        = QCryptographicHash::hash(program.readAll(), QCryptographicHash::Md5).toHex().toUpper();

    // The check thread starts after the process, and the window's first requests go out after
    // its first paint, so neither tells when the thread started: checks are timed from before
    // the process starts.
    QElapsedTimer sinceStart;
    sinceStart.start();
    auto client = startClient(environment());
    QVERIFY(server.waitFor("/getclientinfo", 1, 15000));
    QVERIFY(server.waitFor("/getclientqrcode", 1, 15000));

    const QRegularExpression info("^/getclientinfo\\?token=LEGACY-TOKEN&machine=([0-9A-F]{32})"
                                  "&hash="
        + QRegularExpression::escape(md5) + "$");
    const auto match = info.match(server.requestsTo("/getclientinfo").first().target);
    QVERIFY2(match.hasMatch(), server.requestsTo("/getclientinfo").first().target);
    const QByteArray machine = match.captured(1).toLatin1();
    // What the hardware commands give on this computer.
    char expected[260] = {};
    QVERIFY(computeMachineCode(expected));
    QCOMPARE(machine, QByteArray(expected));
    QCOMPARE(server.requestsTo("/getclientqrcode").first().target,
        "/getclientqrcode?token=LEGACY-TOKEN&typ=1&machine=" + machine);

    // A check can come late on a loaded machine, never early: the first not before 2 s, the
    // third not before 6 s, one at a time.
    QVERIFY(server.waitFor("/checkclientqrcode", 1, 20000));
    QVERIFY2(sinceStart.elapsed() >= 2000, "a check came before the first interval");
    QVERIFY(server.waitFor("/checkclientqrcode", 3, 20000));
    QVERIFY2(sinceStart.elapsed() >= 6000, "checks come faster than every 2 seconds");
    QCOMPARE(server.count("/checkclientqrcode"), 3);
    for (const RecordedRequest &check : server.requestsTo("/checkclientqrcode"))
        QCOMPARE(check.target, "/checkclientqrcode?token=LEGACY-TOKEN&machine=" + machine);

    client->kill();
    client->waitForFinished(5000);
}

// The window's pictures are all PNG, which Qt reads itself: a reader that asked the image
// plugins about them would have loaded every one on the way to the first paint.
void TestStartup::startsWithoutLoadingImagePlugins()
{
    auto client = startClient(environment());
    QVERIFY2(waitForOutput(*client, "hash=", 15000), "the window was not painted");
    QFile maps(QStringLiteral("/proc/%1/maps").arg(client->processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY(mapped.contains("libQt5Gui"));
    QVERIFY2(!mapped.contains("/imageformats/"), "an image plugin was loaded at start");
    client->kill();
    client->waitForFinished(5000);
}

void TestStartup::boxBeforeAnyWindowEnds_data()
{
    // clang-format off
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<QByteArray>("said");
    QTest::newRow("no machine code") << "machine" << QByteArray("get machine code error");
    // Told before the login dialog opens, not after the operator spent an SMS code on it.
    QTest::newRow("token key cannot be made") << "key" << QByteArray("token key not writable=");
    // clang-format on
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
    const QString box = x->waitForWindow("^提示$");
    QVERIFY2(!box.isEmpty(), "no information box");
    // The box comes before any window of the client, not over one.
    QVERIFY(x->findWindow("^QLoginDialog$").isEmpty());
    QVERIFY(x->findWindow("^Veskar$").isEmpty());
    x->xdotool({ "key", "--window", box, "Return" });
    QVERIFY(client->waitForFinished(6000));
    QCOMPARE(client->exitCode(), 0);
    QVERIFY(!client->readAll().contains("wzytj="));
}

void TestStartup::loginGivenUpEndsWithoutAWindow_data()
{
    // clang-format off
    QTest::addColumn<QString>("how");
    QTest::newRow("close button") << "click";
    QTest::newRow("Escape") << "Escape";
    // clang-format on
}

void TestStartup::loginGivenUpEndsWithoutAWindow()
{
    QFETCH(QString, how);
    const QProcessEnvironment env = startDisplay();
    if (env.isEmpty())
        QSKIP("Xvfb and xdotool are needed to close the login dialog");
    QVERIFY(QFile::remove(dir->filePath("user.ini")));

    auto client = startClient(env);
    const QString login = x->waitForWindow("^QLoginDialog$");
    QVERIFY2(!login.isEmpty(), "no login dialog without a stored token");
    if (how == "click")
        x->click(login, formWidgetRect("login/QLoginDialog.ui", "pushButton_2").center());
    else
        x->xdotool({ "key", "--window", login, how });
    QVERIFY2(client->waitForFinished(10000), "giving up the login did not end the client");
    QCOMPARE(client->exitStatus(), QProcess::NormalExit);
    QCOMPARE(client->exitCode(), 0);
    QVERIFY(!client->readAll().contains("wzytj=")); // the main window was never built
    QVERIFY(!QFile::exists(dir->filePath("user.ini")));
}

// "重新登录" in the main window's context menu, as an operator reaches it: the token leaves
// user.ini, the window closes and the login dialog comes up as at a first start; giving that
// up ends the client.
void TestStartup::loginAgainFromTheMainWindow()
{
    const QProcessEnvironment env = startDisplay();
    if (env.isEmpty())
        QSKIP("Xvfb and xdotool are needed to open the window's context menu");
    auto client = startClient(env);
    QVERIFY2(waitForOutput(*client, "wzytj=0", 15000), "the client did not show its window");
    const QString window = x->waitForWindow("^Veskar$");
    QVERIFY(!window.isEmpty());
    const QPoint identityArea = formWidgetRect("mainwindow/Veskar.ui", "label_7").center();
    // Keys that reach the window before the menu opened do nothing there: then again, slower.
    QString login;
    for (int attempt = 1; attempt <= 5 && login.isEmpty(); ++attempt) {
        x->xdotool({ "mousemove", "--window", window, QString::number(identityArea.x()),
            QString::number(identityArea.y()), "click", "3" });
        QTest::qWait(300 * attempt);
        x->key("Down");
        x->key("Return");
        login = x->waitForWindow("^QLoginDialog$", 3000);
    }
    QVERIFY2(!login.isEmpty(), "no login dialog after 重新登录");
    QVERIFY2(x->waitForNoWindow("^Veskar$"), "the main window stayed");
    QSettings user(dir->filePath("user.ini"), QSettings::IniFormat);
    QVERIFY(!user.contains("netbar/token"));
    x->xdotool({ "key", "--window", login, "Escape" });
    QVERIFY2(client->waitForFinished(10000), "giving up the login did not end the client");
    QCOMPARE(client->exitCode(), 0);
    QVERIFY(client->readAll().contains("login again"));
}

void TestStartup::readerThreadRunsUnlessCardsAreReadOnDemand_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<bool>("polls");
    QTest::newRow("no switch") << QByteArray() << true;
    QTest::newRow("shoudongduka=0") << QByteArray("[model]\nshoudongduka=0\n") << true;
    QTest::newRow("shoudongduka=2") << QByteArray("[model]\nshoudongduka=2\n") << true;
    QTest::newRow("shoudongduka=1") << QByteArray("[model]\nshoudongduka=1\n") << false;
    // clang-format on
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
    CardOnReader(dir->filePath("cardsim.ini")).put("张三", "11010519900307123X");

    auto client = startClient(environment());
    QVERIFY2(waitForOutput(*client, "wzytj=0", 15000), "the client did not show its window");
    // The thread's record reaches the window's card entry point.
    QCOMPARE(waitForOutput(
                 *client, "update_info: name=张三 id=11010519900307123X", polls ? 15000 : 3000),
        polls);
    client->kill();
    client->waitForFinished(5000);
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
