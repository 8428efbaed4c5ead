#include "tests/e2e/EndToEndTest.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSettings>
#include <QtTest>

namespace {

// Wine shows this machine's root as drive Z:.
QString windowsPath(const QString &path)
{
    return "Z:" + path;
}

QString unixPath(const QString &windowsPath)
{
    return windowsPath.startsWith("Z:", Qt::CaseInsensitive) ? windowsPath.mid(2) : QString();
}

} // namespace

// Veskar.exe of the 32-bit Windows build under Wine, against the Linux development service on
// loopback, driven as an operator drives it on the X display Wine draws on: the login from no
// user.ini, the QR code read off the screen, a card read through SDTAPI.DLL and the simulated
// live capture to the pass, then the record at veskar-agent.exe. scripts/test-windows runs it
// with VESKAR_WINDOWS_BIN (the Windows build's bin folder), WINEPREFIX and DISPLAY set.
class TestWineEndToEnd : public EndToEndTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void logInThroughTheDialog();
    void mainWindowShowsQrCodeAndPoints();
    void cardPassesTheLiveCapture();
    void closingTheWindowEndsTheClient();
    void passIsHandedToTheAgentWindow();
    void cardPassesWithTheVendorsControl();

private:
    void writeConf(bool agent, const QString &liveControl = QStringLiteral("sim"));
    bool runWine(const QStringList &arguments);
    void startClient();

    QString m_windowsBin;
};

using Verdict = OperatorWalk::Verdict;

void TestWineEndToEnd::initTestCase()
{
    m_windowsBin = qEnvironmentVariable("VESKAR_WINDOWS_BIN");
    if (m_windowsBin.isEmpty() || qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("scripts/test-windows runs this with the Windows build and a display");
    QVERIFY(QFile::exists(m_windowsBin + "/Veskar.exe"));
    setUpRun("wine-e2e", qEnvironmentVariable("DISPLAY"));
    if (QTest::currentTestFailed())
        return;
    writeConf(false);
    startClient();
}

void TestWineEndToEnd::cleanupTestCase()
{
    m_client.reset();
    if (m_agent) {
        m_agent->kill();
        m_agent->waitForFinished(5000);
        m_agent.reset();
    }
    m_walk.reset();
    m_x.reset();
    m_service.reset();
}

void TestWineEndToEnd::writeConf(bool agent, const QString &liveControl)
{
    EndToEndTest::writeConf(agent, { { "device/livecontrol", liveControl } });
}

// One Windows program in the test prefix, to its end; true when it succeeded.
bool TestWineEndToEnd::runWine(const QStringList &arguments)
{
    QProcess wine;
    wine.setProcessChannelMode(QProcess::ForwardedChannels);
    wine.start("wine", arguments);
    return wine.waitForFinished(60000) && wine.exitStatus() == QProcess::NormalExit
        && wine.exitCode() == 0;
}

void TestWineEndToEnd::startClient()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM"); // Qt's own Windows platform, on Wine's windows
    env.insert("LC_ALL", "zh_CN.UTF-8"); // ANSI code page 936, as on a café's PC
    env.insert("SDTAPI_SIM_CARD", windowsPath(m_run.filePath("cardsim.ini")));
    m_client = std::make_unique<RunningClient>();
    QVERIFY(m_client->start(m_run.path(), env, { "wine", m_windowsBin + "/Veskar.exe" }));
}

void TestWineEndToEnd::logInThroughTheDialog()
{
    QVERIFY2(!m_x->waitForWindow("^QLoginDialog$", 60000).isEmpty(), said().constData());
    QVERIFY2(m_walk->logIn("demo", "demo1234"), qPrintable(m_walk->failure() + said()));
    QCOMPARE(m_walk->requestsTo("/auth/sendverifycode").size(), 1);
    QCOMPARE(m_walk->requestsTo("/auth/clientauth").size(), 1);
    // DPAPI's form, never the token as it came.
    QSettings user(m_run.filePath("user.ini"), QSettings::IniFormat);
    QVERIFY(user.value("netbar/token").toString().startsWith("vskd1:"));
}

void TestWineEndToEnd::mainWindowShowsQrCodeAndPoints()
{
    QByteArray qr;
    checkQrCodeAndPoints(&qr);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!m_walk->requestsTo("/getclientqrcode").isEmpty());
}

void TestWineEndToEnd::cardPassesTheLiveCapture()
{
    checkCardPasses("张三", "110101199003077774");
    if (QTest::currentTestFailed())
        return;
    const QJsonArray sent = m_walk->requestsTo("/checkwithidcard");
    QVERIFY(sent[0].toObject()["body"].toString().contains("id=110101199003077774"));
    // The reader library left the card's photo where the client read it.
    QVERIFY(QFile::exists(m_run.filePath("photo.bmp")));
}

void TestWineEndToEnd::closingTheWindowEndsTheClient()
{
    checkClosingTheWindowEndsTheClient();
}

// The stored login goes straight to the main window; with the billing agent switched on, a
// pass is handed to its window.
void TestWineEndToEnd::passIsHandedToTheAgentWindow()
{
    startAgent("wine", { m_windowsBin + "/veskar-agent.exe" });
    if (QTest::currentTestFailed())
        return;
    writeConf(true);
    startClient();
    QVERIFY2(!m_x->waitForWindow("^Veskar$", 60000).isEmpty(), said().constData());

    QVERIFY(m_walk->placeCard("孙七", "110101199003077774"));
    QVERIFY(m_walk->liveCapturePasses());
    const QJsonObject record = QJsonDocument::fromJson(agentLine("{")).object();
    QVERIFY2(record.contains("name"), said().constData());
    QCOMPARE(record["dwData"].toInt(), 3153);
    QCOMPARE(record["cbData"].toInt(), 1066);
    QCOMPARE(record["name"].toString(), QString("孙七"));
    QCOMPARE(record["idNumber"].toString(), QString("110101199003077774"));
    QVERIFY(record["zeroElsewhere"].toBool());
    for (const char *photo : { "cardPhotoPath", "livePhotoPath" }) {
        const QString path = record[photo].toString();
        QVERIFY2(!path.isEmpty(), photo);
        QCOMPARE(QFileInfo(unixPath(path)).canonicalFilePath(),
            QFileInfo(m_run.filePath(photo[0] == 'c' ? "zp1.jpg" : "zp2.jpg")).canonicalFilePath());
    }
    const QJsonArray sent = m_walk->requestsTo("/checkwithidcard");
    QCOMPARE(sent.size(), 2);
    QVERIFY(sent[1].toObject()["body"].toString().contains("id=110101199003077774"));
}

// The camera vendor's ActiveX control, the default on Windows: the substitute control registered
// with regsvr32 as an integrator registers the vendor's, a card to the pass, and the control's
// own picture (its yellow face frame) inside the live dialog.
void TestWineEndToEnd::cardPassesWithTheVendorsControl()
{
    m_client.reset();
    QVERIFY(runWine({ m_windowsBin + "/../tests/wine-prefix-setup.exe" }));
    const QString control = windowsPath(m_windowsBin + "/veskar-livecontrol.dll");
    QVERIFY(runWine({ "regsvr32", "/s", control }));
    const auto unregister = qScopeGuard([&] { runWine({ "regsvr32", "/s", "/u", control }); });
    writeConf(false, "activex");
    startClient();
    QVERIFY2(!m_x->waitForWindow("^Veskar$", 60000).isEmpty(), said().constData());

    QVERIFY(m_walk->placeCard("周八", "110101199003077774"));
    QCOMPARE(m_walk->verdictAfterLiveCapture("card-passed-activex", "live-capture-activex"),
        Verdict::Passed);
    QVERIFY(m_walk->removeCard());
    const QImage live(QStringLiteral(VESKAR_BIN_DIR "/../screenshots/wine-e2e/"
                                                    "live-capture-activex-window.png"));
    int frame = 0;
    for (int y = 0; y < live.height(); ++y)
        for (int x = 0; x < live.width(); ++x)
            frame += live.pixelColor(x, y) == QColor(254, 198, 0);
    QVERIFY2(frame > 500, qPrintable(QString("%1 pixels of the face frame").arg(frame)));
    QVERIFY2(!said().contains("livecontrol activex:"), said().constData());
}

QTEST_GUILESS_MAIN(TestWineEndToEnd)
#include "tst_wineendtoend.moc"
