#include "tests/e2e/OperatorWalk.h"
#include "tests/e2e/RunningClient.h"
#include "tests/support/DevService.h"
#include "tests/support/XDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The real client on a real X server, used as an operator uses it: each step is one thing the
// operator does, in order, on the one running client, and is checked against what the service,
// the screen and the billing agent show. Screenshots of every step are kept in
// build/screenshots/e2e (the README shows them).
class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void logInThroughTheDialog();
    void mainWindowShowsQrCodeAndPoints();
    void newQrCodeOnRequest();
    void cardPassesTheLiveCapture();
    void manualEntry();
    void qrCodeCustomer();
    void failingVerdict();
    void recordQueryShowsTheDeductions();
    void rechargeDialog();
    void appDownloadDialog();
    void aboutDialog();
    void closingTheWindowEndsTheClient();
    void storedLoginHandsPassesToTheAgent();

private:
    void writeConf(bool agent);
    void startClient();
    // The next line of veskar-agent's output that starts with `start`; empty on time-out.
    QByteArray agentLine(const QByteArray &start);
    QByteArray said() { return m_client->output(); }

    std::unique_ptr<DevService> m_service;
    std::unique_ptr<XDisplay> m_x;
    std::unique_ptr<OperatorWalk> m_walk;
    std::unique_ptr<RunningClient> m_client;
    std::unique_ptr<QProcess> m_agent;
    QTemporaryDir m_run;
    QByteArray m_qrText;
};

using Verdict = OperatorWalk::Verdict;

void TestEndToEnd::initTestCase()
{
    if (!XDisplay::toolsPresent())
        QSKIP("Xvfb, xdotool and ImageMagick are needed to run the client on a real X server");
    QVERIFY(m_run.isValid());
    const QString shots = QStringLiteral(VESKAR_BIN_DIR "/../screenshots/e2e");
    QDir(shots).removeRecursively();
    QVERIFY(QDir().mkpath(shots));

    m_service = std::make_unique<DevService>();
    QVERIFY(m_service->start());
    m_x = std::make_unique<XDisplay>();
    QVERIFY(m_x->start());
    m_walk = std::make_unique<OperatorWalk>(*m_x, *m_service, m_run.path(), shots);
    // A guard, a token key and a temporary folder of its own: nothing of this machine's user.
    QVERIFY(QDir(m_run.path()).mkpath("tmp") && QDir(m_run.path()).mkpath("config"));
    writeConf(false);
    startClient();
}

void TestEndToEnd::cleanupTestCase()
{
    m_client.reset();
    if (m_agent) {
        m_agent->terminate();
        m_agent->waitForFinished(5000);
        m_agent.reset();
    }
    m_walk.reset();
    m_x.reset();
    m_service.reset();
}

void TestEndToEnd::writeConf(bool agent)
{
    QSettings conf(m_run.filePath("conf.ini"), QSettings::IniFormat);
    conf.setValue("service/baseurl", QString::fromUtf8(m_service->baseUrl()));
    conf.setValue("service/appdownloadhost", "127.0.0.1");
    conf.setValue("service/paymenturl", "http://127.0.0.1");
    conf.setValue("model/pubwinconsole", agent ? 1 : 0);
    conf.setValue("livesim/interval", 250); // the simulated face qualifies in under a second
}

void TestEndToEnd::startClient()
{
    QProcessEnvironment env = m_x->environment(QProcessEnvironment::systemEnvironment());
    env.insert("TMPDIR", m_run.filePath("tmp")); // also where the agent's socket lies
    env.insert("XDG_CONFIG_HOME", m_run.filePath("config"));
    env.insert("SDTAPI_SIM_CARD", m_run.filePath("cardsim.ini"));
    m_client = std::make_unique<RunningClient>();
    QVERIFY(m_client->start(m_run.path(), env));
}

QByteArray TestEndToEnd::agentLine(const QByteArray &start)
{
    for (QDeadlineTimer deadline(30000); !deadline.hasExpired();) {
        // A long line may arrive in parts: only a whole one is read.
        if (!m_agent->canReadLine()) {
            m_agent->waitForReadyRead(200);
            continue;
        }
        const QByteArray line = m_agent->readLine().trimmed();
        if (line.startsWith(start))
            return line;
    }
    return QByteArray();
}

// No user.ini: the login dialog comes first, and only a successful login opens the main window.
void TestEndToEnd::logInThroughTheDialog()
{
    QVERIFY2(!m_x->waitForWindow("^QLoginDialog$").isEmpty(), said().constData());
    QVERIFY(m_walk->mainWindow().isEmpty());
    QVERIFY2(m_walk->logIn("demo", "demo1234"), qPrintable(m_walk->failure() + said()));
    // The token is stored protected, never as it came.
    QSettings user(m_run.filePath("user.ini"), QSettings::IniFormat);
    QVERIFY(user.value("netbar/token").toString().startsWith("vskp1:"));
}

void TestEndToEnd::mainWindowShowsQrCodeAndPoints()
{
    // The client check reports the account's points (the demo account starts with 100).
    QVERIFY2(m_client->waitForOutput("money=100"), said().constData());
    m_qrText = m_walk->mainQrCode();
    QVERIFY2(QRegularExpression("^VSK\\w+,demo-\\w+$").match(m_qrText).hasMatch(),
             m_qrText.constData());
    m_walk->shot("main", m_walk->mainWindow(), "mainwindow/Veskar.ui");
}

void TestEndToEnd::newQrCodeOnRequest()
{
    QVERIFY(m_walk->clickMain("pushButton_change"));
    const QByteArray renewed = m_walk->mainQrCode(m_qrText);
    QVERIFY2(renewed.contains(",demo-"), qPrintable(m_walk->failure()));
}

// The reader reads the card, the live capture qualifies a face, the service compares both
// photos and the panel shows the pass; one point is deducted.
void TestEndToEnd::cardPassesTheLiveCapture()
{
    QVERIFY(m_walk->placeCard("张三", "110101199003077774"));
    QCOMPARE(m_walk->verdictAfterLiveCapture("card-passed", "live-capture"), Verdict::Passed);
    QVERIFY(m_walk->removeCard());
    QVERIFY(m_client->waitForOutput("money=99"));
    QCOMPARE(m_walk->requestsTo("/checkwithidcard").size(), 1);
}

void TestEndToEnd::manualEntry()
{
    QVERIFY2(m_walk->typeManualEntry("Li Si", "440105198001010012"), qPrintable(m_walk->failure()));
    QCOMPARE(m_walk->verdictAfterLiveCapture("manual-passed"), Verdict::Passed);
    const QJsonArray sent = m_walk->requestsTo("/checkwithhandle");
    QCOMPARE(sent.size(), 1);
    const QString body = sent[0].toObject()["body"].toString();
    QVERIFY2(body.contains("name=Li%20Si") && body.contains("id=440105198001010012"),
             qPrintable(body));
}

// A customer who opened an account on a phone reaches the client with its next check.
void TestEndToEnd::qrCodeCustomer()
{
    QVERIFY(m_walk->queueQrCustomer("王五", "320102198512121236"));
    QCOMPARE(m_walk->verdictAfterLiveCapture("qrcode-customer-passed"), Verdict::Passed);
    QCOMPARE(m_walk->requestsTo("/updatecurrentphoto").size(), 1);
}

void TestEndToEnd::failingVerdict()
{
    QVERIFY(m_walk->forceFailingVerdict());
    QVERIFY(m_walk->placeCard("赵六", "510107199505050507"));
    QCOMPARE(m_walk->verdictAfterLiveCapture("card-failed"), Verdict::NotPassed);
    QVERIFY(m_walk->removeCard());
    QCOMPARE(m_walk->requestsTo("/checkwithidcard").size(), 2);
}

// Four verifications, four points: the operator moves the start a year back and queries.
void TestEndToEnd::recordQueryShowsTheDeductions()
{
    int rows = 0;
    QVERIFY2(m_walk->queryRecordsOfTheLastYear(&rows), qPrintable(m_walk->failure()));
    QCOMPARE(rows, 4); // one line for each deduction
    const QJsonObject sent = m_walk->requestsTo("/clientrecord").last().toObject();
    const QString fields = sent["body"].toString() + sent["query"].toString();
    QVERIFY2(fields.contains(QString::number(QDate::currentDate().year() - 1)),
             qPrintable(fields));
}

// The payment page of this café's account, as a QR code.
void TestEndToEnd::rechargeDialog()
{
    const QByteArray text = m_walk->qrDialog("pushButton_recharge", "QRechargeDialog", "recharge");
    QVERIFY2(text.startsWith("http://127.0.0.1") && text.contains("barid=demo"), text.constData());
}

// The companion app's download page the login stored.
void TestEndToEnd::appDownloadDialog()
{
    const QByteArray text = m_walk->qrDialog("pushButton_2", "AppDownloadDlg", "app-download");
    QSettings user(m_run.filePath("user.ini"), QSettings::IniFormat);
    QVERIFY2(!text.isEmpty(), qPrintable(m_walk->failure()));
    QCOMPARE(QString::fromUtf8(text), user.value("netbar/applink").toString());
}

void TestEndToEnd::aboutDialog()
{
    QVERIFY2(m_walk->showAbout(), qPrintable(m_walk->failure()));
}

void TestEndToEnd::closingTheWindowEndsTheClient()
{
    QVERIFY(m_walk->closeMainWindow());
    int exitCode = -1;
    QVERIFY(m_client->waitForExit(30000, &exitCode));
    QCOMPARE(exitCode, 0);
}

// The next start goes straight to the main window; with the billing agent switched on, a pass
// is handed to it.
void TestEndToEnd::storedLoginHandsPassesToTheAgent()
{
    m_agent = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", m_run.filePath("tmp"));
    m_agent->setProcessEnvironment(env);
    m_agent->start(VESKAR_BIN_DIR "/veskar-agent", {});
    QVERIFY(!agentLine("listening on").isEmpty());
    writeConf(true);
    startClient();
    QVERIFY2(!m_x->waitForWindow("^Veskar$").isEmpty(), said().constData());
    QVERIFY(m_x->findWindow("^QLoginDialog$").isEmpty());

    QVERIFY(m_walk->placeCard("孙七", "110101199003077774"));
    const QJsonObject record = QJsonDocument::fromJson(agentLine("{")).object();
    QVERIFY2(record.contains("name"), said().constData());
    QCOMPARE(record["name"].toString(), QString("孙七"));
    QCOMPARE(record["idNumber"].toString(), QString("110101199003077774"));
    QVERIFY(record["livePhotoPath"].toString().endsWith("zp2.jpg"));
    QVERIFY(QFile::exists(record["livePhotoPath"].toString()));
    QCOMPARE(m_walk->requestsTo("/checkwithidcard").size(), 3);
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
