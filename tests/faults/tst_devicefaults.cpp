#include "tests/support/DevService.h"
#include "tests/support/XDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The real client on a virtual desk with devices that hang. Each case ends with the window
// closed by the operator's click and the process gone, so the next start is not refused.
class TestDeviceFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hungReaderNeitherFreezesNorOutlivesTheWindow();

private:
    std::unique_ptr<QProcess> startClient();
    static bool waitForOutput(QProcess &process, QByteArray &seen, const QByteArray &text);

    DevService service;
    XDisplay desk;
    QTemporaryDir dir;
};

void TestDeviceFaults::initTestCase()
{
    if (!XDisplay::toolsPresent() || !desk.start())
        QSKIP("Xvfb, xdotool and import are needed to close the window as an operator does");
    QVERIFY(service.start());
    QDir(dir.path()).mkpath("tmp");
    QDir(dir.path()).mkpath("config");
    QFile user(dir.filePath("user.ini"));
    QVERIFY(user.open(QIODevice::WriteOnly));
    // A token the service does not know: every check is answered, with a refusal.
    user.write("[netbar]\ntoken=LEGACY-TOKEN\n");
    user.close();
    QFile conf(dir.filePath("conf.ini"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("[service]\nbaseurl=" + service.baseUrl()
        + "\n[device]\ncardreader=" VESKAR_TEST_DIR "/libblockingreader.so\n");
}

std::unique_ptr<QProcess> TestDeviceFaults::startClient()
{
    QProcessEnvironment env = desk.environment(QProcessEnvironment::systemEnvironment());
    env.insert("TMPDIR", dir.filePath("tmp"));
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(dir.path());
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(VESKAR_BIN_DIR "/veskar", {});
    process->waitForStarted();
    return process;
}

// Reads the client's output into `seen` until `text` appears after what was seen before.
bool TestDeviceFaults::waitForOutput(QProcess &process, QByteArray &seen, const QByteArray &text)
{
    const int from = seen.size();
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        seen += process.readAll();
        if (seen.indexOf(text, from) >= 0)
            return true;
    }
    return false;
}

void TestDeviceFaults::hungReaderNeitherFreezesNorOutlivesTheWindow()
{
    auto client = startClient();
    QByteArray seen;
    QVERIFY2(waitForOutput(*client, seen, "authenticate blocks"), seen.constData());
    // The window goes on answering the service while the reader thread hangs.
    QVERIFY2(waitForOutput(*client, seen, "encodedString="), seen.constData());
    const QString window = desk.waitForWindow("^Veskar$");
    QVERIFY2(!window.isEmpty(), "no window titled Veskar");

    desk.click(window, QPoint(779, 19)); // the close button in the header
    QVERIFY2(client->waitForFinished(15000), "the closed client kept running");
    QCOMPARE(client->exitStatus(), QProcess::NormalExit);
    QCOMPARE(client->exitCode(), 0);

    auto next = startClient();
    QVERIFY2(waitForOutput(*next, seen, "wzytj="), "a start after the close was refused");
    next->kill();
    next->waitForFinished(5000);
}

QTEST_GUILESS_MAIN(TestDeviceFaults)
#include "tst_devicefaults.moc"
