#include "core/MachineCode.h"
#include "platform/CommandCapture.h"
#include "platform/HardwareCommands.h"
#include "tests/windows/StandInFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <windows.h>

namespace {

const QString standIn = QStringLiteral(VESKAR_TEST_DIR "/stand-in-wmic.exe");
const QString uuid = QStringLiteral("4C4C4544-0042-3510-8051-B4C04F4A4C32");
const QString processor = QStringLiteral("BFEBFBFF000906EA");

void setStandIn(const QString &mode, const QStringList &values = {})
{
    qputenv("STANDIN_WMIC", mode.toLatin1());
    qputenv("STANDIN_WMIC_VALUES", values.join(';').toLatin1());
}

QByteArray code()
{
    char out[260] = {};
    return computeMachineCode(out) ? QByteArray(out) : QByteArray("<none>");
}

bool isCode(const QByteArray &text)
{
    return QRegularExpression("\\A[0-9A-F]{32}\\z").match(QString::fromLatin1(text)).hasMatch();
}

} // namespace

// wmic's output as Windows and Wine write it, from a stand-in, and WMI behind it.
class TestWmicCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void capture_data();
    void capture();
    void neverEndingCommandIsEnded();
    void machineCodeIsTheSameFromWmicAndFromWmi();

private:
    QTemporaryDir m_withStandIn; // holds a wmic.exe that the client finds first
    QTemporaryDir m_withoutStandIn;
};

void TestWmicCapture::initTestCase()
{
    QVERIFY(m_withStandIn.isValid() && m_withoutStandIn.isValid());
    QVERIFY(placeStandInWmic(m_withStandIn.path()));
}

void TestWmicCapture::cleanup()
{
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    qunsetenv("STANDIN_WMIC");
    qunsetenv("STANDIN_WMIC_VALUES");
}

void TestWmicCapture::capture_data()
{
    // clang-format off
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QByteArray>("identifier");

    QTest::newRow("ANSI, CR CR LF") << "ansi" << QStringList{uuid} << true << uuid.toLatin1();
    QTest::newRow("two processors joined")
        << "ansi" << QStringList{processor, processor} << true << (processor + processor).toLatin1();
    QTest::newRow("UTF-16LE with a byte-order mark")
        << "utf16" << QStringList{uuid} << true << uuid.toLatin1();
    QTest::newRow("heading and value in two writes")
        << "split" << QStringList{uuid} << true << uuid.toLatin1();
    QTest::newRow("heading without a value") << "ansi" << QStringList{} << true << QByteArray();
    QTest::newRow("nothing") << "nothing" << QStringList{} << false << QByteArray();
    // clang-format on
}

void TestWmicCapture::capture()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, values);
    setStandIn(mode, values);
    char out[identifierBufferSize] = {};
    QTEST(runCommandCapture(out, { standIn, "csproduct", "get", "UUID" }, "UUID", 5), "taken");
    QTEST(QByteArray(out), "identifier");
}

void TestWmicCapture::neverEndingCommandIsEnded()
{
    setStandIn("endless", { uuid });
    char out[identifierBufferSize] = {};
    QVERIFY(runCommandCapture(out, { standIn, "csproduct", "get", "UUID" }, "UUID", 5));
    QCOMPARE(QByteArray(out), uuid.toLatin1());
    // The event lives as long as the stand-in; it is gone once the capture has ended it.
    HANDLE running = OpenEventW(SYNCHRONIZE, FALSE, L"VeskarStandInWmic");
    if (running)
        CloseHandle(running);
    QVERIFY(!running);
}

void TestWmicCapture::machineCodeIsTheSameFromWmicAndFromWmi()
{
    // A wmic.exe in the working folder is found before the system's.
    QVERIFY(QDir::setCurrent(m_withStandIn.path()));
    setStandIn("ansi", { uuid }); // the stand-in prints it for both commands
    const QByteArray fixed = code();
    setStandIn("wmi");
    const QByteArray fromWmic = code();

    // Wine's own wmic has no csproduct (nor has Windows 11 25H2 any wmic): WMI gives it.
    QVERIFY(QDir::setCurrent(m_withoutStandIn.path()));
    const QByteArray fromWmi = code();

    QVERIFY2(isCode(fromWmi), fromWmi);
    QCOMPARE(fromWmic, fromWmi);
    // The stand-in was the one asked: its own values give their own code.
    QCOMPARE(fixed, QByteArray("AB11990E3F14434BDBBCECE2EA6986CC"));
}

QTEST_GUILESS_MAIN(TestWmicCapture)
#include "tst_wmiccapture.moc"
