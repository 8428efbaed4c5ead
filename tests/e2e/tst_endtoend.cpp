#include "tests/e2e/RunningClient.h"
#include "tests/support/DevService.h"
#include "tests/support/FormGeometry.h"
#include "tests/support/QrDecoder.h"
#include "tests/support/XDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

// The real client on a real X server, used as an operator uses it: each step is one thing the
// operator does, in order, on the one running client. Screenshots of every step are kept in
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
    QString mainWindow() const;
    void placeCard(const QString &name, const QString &id);
    // Waits for the live capture dialog of a verification that has begun, lets the simulated
    // camera qualify a face, and waits for the verdict in the main window: true for "认证通过"
    // (green), false for "认证未通过" (red).
    bool verdictAfterLiveCapture(const QString &shotName, bool *passed);
    // The dialog titled `title` that `button` of the main window opens, its QR code read from the
    // screen; the dialog is shot and closed with its button `close`.
    QByteArray qrDialog(const QString &button, const QString &title, const QString &form,
                        const QString &shotName);
    QPoint centre(const QString &form, const QString &widget) const;
    // The screen, saved as <name>.png, and the window's painted part (the form's "widget",
    // inside its translucent margin) as <name>-window.png.
    QImage shot(const QString &name, const QString &window = QString(),
                const QString &form = QString());
    // The QR code shown in `label` of `form` in `window`, read from the screen; empty until one
    // decodes within the time given.
    QByteArray shownQrCode(const QString &window, const QString &form, const QString &label,
                           const QByteArray &other = QByteArray(), int timeoutMs = 30000);
    QJsonArray requestsTo(const QString &path);
    // The next line of veskar-agent's output that starts with `start`; empty on time-out.
    QByteArray agentLine(const QByteArray &start);

    std::unique_ptr<DevService> m_service;
    std::unique_ptr<XDisplay> m_x;
    std::unique_ptr<RunningClient> m_client;
    std::unique_ptr<QProcess> m_agent;
    QTemporaryDir m_run;
    QString m_shots;
    QByteArray m_qrText;
};

namespace {

const QString mainForm = QStringLiteral("mainwindow/Veskar.ui");
const QString loginForm = QStringLiteral("login/QLoginDialog.ui");
const QString recordForm = QStringLiteral("dialogs/QRecordDialog.ui");
const QString aboutForm = QStringLiteral("dialogs/QAboutDialog.ui");
const QString handleForm = QStringLiteral("verify/QHandleDialog.ui");
const QString qrDialogForm = QStringLiteral("dialogs/QRechargeDialog.ui");
const QString liveForm = QStringLiteral("capture/QLiveDialog.ui");

// Pixels of the verdict's colour (Qt's "green" or "red") in `area` of `screen`.
int verdictPixels(const QImage &screen, const QRect &area, QColor colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = screen.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) < 40 && qAbs(pixel.green() - colour.green()) < 40
                && qAbs(pixel.blue() - colour.blue()) < 40)
                ++count;
        }
    return count;
}

} // namespace

void TestEndToEnd::initTestCase()
{
    if (!XDisplay::toolsPresent())
        QSKIP("Xvfb, xdotool and ImageMagick are needed to run the client on a real X server");
    QVERIFY(m_run.isValid());
    m_shots = QStringLiteral(VESKAR_BIN_DIR "/../screenshots/e2e");
    QDir(m_shots).removeRecursively();
    QVERIFY(QDir().mkpath(m_shots));

    m_service = std::make_unique<DevService>();
    QVERIFY(m_service->start());
    m_x = std::make_unique<XDisplay>();
    QVERIFY(m_x->start());
    // A guard, a token key and a temporary folder of its own: nothing of this machine's user.
    QVERIFY(QDir(m_run.path()).mkpath("tmp") && QDir(m_run.path()).mkpath("config"));
    writeConf(false);
    startClient();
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

void TestEndToEnd::cleanupTestCase()
{
    m_client.reset();
    if (m_agent) {
        m_agent->terminate();
        m_agent->waitForFinished(5000);
        m_agent.reset();
    }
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

void TestEndToEnd::placeCard(const QString &name, const QString &id)
{
    QProcess card;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SDTAPI_SIM_CARD", m_run.filePath("cardsim.ini"));
    card.setProcessEnvironment(env);
    card.start(VESKAR_BIN_DIR "/veskar-card", {"put", name, id});
    QVERIFY(card.waitForFinished(10000));
    QCOMPARE(card.exitCode(), 0);
}

bool TestEndToEnd::verdictAfterLiveCapture(const QString &shotName, bool *passed)
{
    const QString live = m_x->waitForWindow("^QLiveDialog$");
    if (live.isEmpty())
        return false;
    if (!shotName.isEmpty())
        shot(shotName, live, liveForm);
    if (!m_x->waitForNoWindow("^QLiveDialog$"))
        return false;
    const QRect verdict = formWidgetRect(mainForm, "label_result")
                              .translated(m_x->windowRect(mainWindow()).topLeft());
    for (QDeadlineTimer deadline(30000); !deadline.hasExpired(); QThread::msleep(200)) {
        const QImage screen = m_x->screenshot();
        const int green = verdictPixels(screen, verdict, QColor(0, 128, 0));
        const int red = verdictPixels(screen, verdict, QColor(255, 0, 0));
        if (green > 50 || red > 50) {
            *passed = green > red;
            return true;
        }
    }
    return false;
}

QByteArray TestEndToEnd::qrDialog(const QString &button, const QString &title,
                                  const QString &form, const QString &shotName)
{
    m_x->click(mainWindow(), centre(mainForm, button));
    const QString dialog = m_x->waitForWindow(title);
    if (dialog.isEmpty())
        return QByteArray();
    const QByteArray text = shownQrCode(dialog, form, "label_qrcode");
    shot(shotName, dialog, form);
    m_x->click(dialog, centre(form, "pushButton_cancel"));
    m_x->waitForNoWindow(title);
    return text;
}

QString TestEndToEnd::mainWindow() const
{
    return m_x->findWindow("^Veskar$");
}

QPoint TestEndToEnd::centre(const QString &form, const QString &widget) const
{
    const QRect rect = formWidgetRect(form, widget);
    [&] { QVERIFY2(!rect.isNull(), qPrintable(form + " has no " + widget)); }();
    return rect.center();
}

QImage TestEndToEnd::shot(const QString &name, const QString &window, const QString &form)
{
    const QImage screen = m_x->screenshot(m_shots + "/" + name + ".png");
    if (window.isEmpty())
        return screen;
    QRect area = m_x->windowRect(window);
    const QRect painted = formWidgetRect(form, "widget");
    if (!painted.isNull())
        area = painted.translated(area.topLeft());
    screen.copy(area).save(m_shots + "/" + name + "-window.png");
    return screen;
}

QByteArray TestEndToEnd::shownQrCode(const QString &window, const QString &form,
                                     const QString &label, const QByteArray &other, int timeoutMs)
{
    const QRect area = formWidgetRect(form, label).translated(m_x->windowRect(window).topLeft());
    const QDeadlineTimer deadline(timeoutMs);
    do {
        const QByteArray text = decodeQr(m_x->screenshot().copy(area));
        if (!text.isEmpty() && text != other)
            return text;
        QThread::msleep(300);
    } while (!deadline.hasExpired());
    return QByteArray();
}

QJsonArray TestEndToEnd::requestsTo(const QString &path)
{
    QJsonArray matching;
    for (const QJsonValue &request : m_service->admin("GET", "/dev/requests").toArray())
        if (request.toObject()["path"].toString() == path)
            matching.append(request);
    return matching;
}

// No user.ini: the login dialog comes first, and only a successful login opens the main window.
void TestEndToEnd::logInThroughTheDialog()
{
    const QString login = m_x->waitForWindow("^QLoginDialog$");
    QVERIFY2(!login.isEmpty(), m_client->output().constData());
    QVERIFY(mainWindow().isEmpty());

    // The captcha the dialog fetched, as the operator reads it off the picture.
    QString captcha;
    for (QDeadlineTimer deadline(30000); captcha.isEmpty() && !deadline.hasExpired();
         QThread::msleep(200))
        captcha = m_service->admin("GET", "/dev/captcha").toObject()["answer"].toString();
    QVERIFY(!captcha.isEmpty());
    shot("login", login, loginForm);

    m_x->clickAndType(login, centre(loginForm, "lineEdit_account"), "demo");
    m_x->clickAndType(login, centre(loginForm, "lineEdit_password"), "demo1234");
    m_x->clickAndType(login, centre(loginForm, "lineEdit_image_code"), captcha);
    m_x->click(login, centre(loginForm, "pushButton_getcode"));
    QString sms;
    for (QDeadlineTimer deadline(30000); sms.isEmpty() && !deadline.hasExpired();
         QThread::msleep(200))
        sms = m_service->lastSmsCode("demo");
    QVERIFY2(!sms.isEmpty(), m_client->output().constData());
    m_x->clickAndType(login, centre(loginForm, "lineEdit_phone_code"), sms);
    shot("login-filled", login, loginForm);
    m_x->click(login, centre(loginForm, "pushButton_login"));

    QVERIFY2(!m_x->waitForWindow("^Veskar$").isEmpty(), m_client->output().constData());
    QVERIFY(m_x->waitForNoWindow("^QLoginDialog$"));
    // The token is stored protected, never as it came.
    QSettings user(m_run.filePath("user.ini"), QSettings::IniFormat);
    QVERIFY(user.value("netbar/token").toString().startsWith("vskp1:"));
}

void TestEndToEnd::mainWindowShowsQrCodeAndPoints()
{
    const QString window = mainWindow();
    QVERIFY(!window.isEmpty());
    // The client check reports the account's points (the demo account starts with 100).
    QVERIFY2(m_client->waitForOutput("money=100"), m_client->output().constData());
    m_qrText = shownQrCode(window, mainForm, "label_qrcode");
    QVERIFY2(QRegularExpression("^VSK\\w+,demo-\\w+$").match(m_qrText).hasMatch(),
             m_qrText.constData());
    shot("main-window", window, mainForm);
}

void TestEndToEnd::newQrCodeOnRequest()
{
    const QString window = mainWindow();
    m_x->click(window, centre(mainForm, "pushButton_change"));
    const QByteArray renewed = shownQrCode(window, mainForm, "label_qrcode", m_qrText);
    QVERIFY2(renewed.contains(",demo-"), renewed.constData());
    m_qrText = renewed;
}

// The reader reads the card, the live capture qualifies a face, the service compares both
// photos and the panel shows the pass; one point is deducted.
void TestEndToEnd::cardPassesTheLiveCapture()
{
    placeCard("张三", "110101199003077774");
    bool passed = false;
    QVERIFY2(verdictAfterLiveCapture("live-capture", &passed), m_client->output().constData());
    QVERIFY(passed);
    QVERIFY(m_client->waitForOutput("money=99"));
    QCOMPARE(requestsTo("/checkwithidcard").size(), 1);
    shot("card-passed", mainWindow(), mainForm);
}

void TestEndToEnd::manualEntry()
{
    m_x->click(mainWindow(), centre(mainForm, "pushButton_handle"));
    const QString dialog = m_x->waitForWindow("^QHandleDialog$");
    QVERIFY(!dialog.isEmpty());
    m_x->clickAndType(dialog, centre(handleForm, "lineEdit_name"), "李四");
    m_x->clickAndType(dialog, centre(handleForm, "lineEdit_id"), "440105198001010012");
    shot("manual-entry", dialog, handleForm);
    m_x->click(dialog, centre(handleForm, "pushButton"));
    bool passed = false;
    QVERIFY2(verdictAfterLiveCapture(QString(), &passed), m_client->output().constData());
    QVERIFY(passed);
    const QJsonArray sent = requestsTo("/checkwithhandle");
    QCOMPARE(sent.size(), 1);
    QVERIFY(sent[0].toObject()["body"].toString().contains("440105198001010012"));
    shot("manual-passed", mainWindow(), mainForm);
}

// A customer who opened an account on a phone reaches the client with its next check.
void TestEndToEnd::qrCodeCustomer()
{
    const QJsonObject queued = m_service->admin("POST", "/dev/qrcustomer",
        "name=%E7%8E%8B%E4%BA%94&idcard=320102198512121236").toObject();
    QVERIFY(queued["ok"].toBool());
    bool passed = false;
    QVERIFY2(verdictAfterLiveCapture(QString(), &passed), m_client->output().constData());
    QVERIFY(passed);
    QCOMPARE(requestsTo("/updatecurrentphoto").size(), 1);
    shot("qrcode-customer-passed", mainWindow(), mainForm);
}

void TestEndToEnd::failingVerdict()
{
    m_service->admin("POST", "/dev/force", "verdict=fail");
    placeCard("赵六", "510107199505050507");
    bool passed = true;
    QVERIFY2(verdictAfterLiveCapture(QString(), &passed), m_client->output().constData());
    QVERIFY(!passed);
    QCOMPARE(requestsTo("/checkwithidcard").size(), 2);
    shot("card-failed", mainWindow(), mainForm);
}

// Four verifications, four points: the operator moves the start a year back and queries.
void TestEndToEnd::recordQueryShowsTheDeductions()
{
    m_x->click(mainWindow(), centre(mainForm, "pushButton_record"));
    const QString dialog = m_x->waitForWindow("^QRecordDialog$");
    QVERIFY(!dialog.isEmpty());
    const QRect startDate = formWidgetRect(recordForm, "startDate");
    m_x->click(dialog, QPoint(startDate.left() + 12, startDate.center().y())); // the year
    m_x->key("Down");
    m_x->click(dialog, centre(recordForm, "pushButton_search"));
    QTRY_VERIFY_WITH_TIMEOUT(!requestsTo("/clientrecord").isEmpty(), 30000);
    const QString query = requestsTo("/clientrecord").last().toObject()["body"].toString()
                          + requestsTo("/clientrecord").last().toObject()["query"].toString();
    QVERIFY2(query.contains(QString::number(QDate::currentDate().year() - 1)), qPrintable(query));
    QThread::msleep(500); // the reply drawn into the table
    shot("record-query", dialog, recordForm);
    m_x->click(dialog, centre(recordForm, "pushButton_closel"));
    QVERIFY(m_x->waitForNoWindow("^QRecordDialog$"));
}

// The payment page of this café's account, as a QR code.
void TestEndToEnd::rechargeDialog()
{
    const QByteArray text =
        qrDialog("pushButton_recharge", "^QRechargeDialog$", qrDialogForm, "recharge");
    QVERIFY2(text.startsWith("http://127.0.0.1") && text.contains("barid=demo"), text.constData());
}

// The companion app's download page the login stored.
void TestEndToEnd::appDownloadDialog()
{
    const QByteArray text =
        qrDialog("pushButton_2", "^AppDownloadDlg$", qrDialogForm, "app-download");
    QSettings user(m_run.filePath("user.ini"), QSettings::IniFormat);
    QVERIFY(!text.isEmpty());
    QCOMPARE(QString::fromUtf8(text), user.value("netbar/applink").toString());
}

void TestEndToEnd::aboutDialog()
{
    m_x->click(mainWindow(), centre(mainForm, "pushButton_3"));
    const QString dialog = m_x->waitForWindow("^QAboutDialog$");
    QVERIFY(!dialog.isEmpty());
    QThread::msleep(300);
    shot("about", dialog, aboutForm);
    m_x->click(dialog, centre(aboutForm, "pushButton_cancel"));
    QVERIFY(m_x->waitForNoWindow("^QAboutDialog$"));
}

void TestEndToEnd::closingTheWindowEndsTheClient()
{
    m_x->click(mainWindow(), centre(mainForm, "pushButton_6"));
    int exitCode = -1;
    QVERIFY(m_client->waitForExit(30000, &exitCode));
    QCOMPARE(exitCode, 0);
}

// The next start goes straight to the main window; with the billing agent switched on, a pass
// is handed to it.
void TestEndToEnd::storedLoginHandsPassesToTheAgent()
{
    if (!QFile::exists(VESKAR_BIN_DIR "/veskar-agent"))
        QSKIP("veskar-agent is not built");
    m_agent = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", m_run.filePath("tmp"));
    m_agent->setProcessEnvironment(env);
    m_agent->start(VESKAR_BIN_DIR "/veskar-agent", {});
    QVERIFY(!agentLine("listening on").isEmpty());
    writeConf(true);
    startClient();
    QVERIFY2(!m_x->waitForWindow("^Veskar$").isEmpty(), m_client->output().constData());
    QVERIFY(m_x->findWindow("^QLoginDialog$").isEmpty());

    placeCard("孙七", "110101199003077774");
    const QByteArray line = agentLine("{");
    const QJsonObject record = QJsonDocument::fromJson(line).object();
    QVERIFY2(record.contains("name"), m_client->output().constData());
    QCOMPARE(record["name"].toString(), QString("孙七"));
    QCOMPARE(record["idNumber"].toString(), QString("110101199003077774"));
    QVERIFY(record["livePhotoPath"].toString().endsWith("zp2.jpg"));
    QVERIFY(QFile::exists(record["livePhotoPath"].toString()));
    QCOMPARE(requestsTo("/checkwithidcard").size(), 3);
}

QByteArray TestEndToEnd::agentLine(const QByteArray &start)
{
    for (QDeadlineTimer deadline(30000); !deadline.hasExpired();) {
        if (!m_agent->canReadLine() && !m_agent->waitForReadyRead(200))
            continue;
        const QByteArray line = m_agent->readLine().trimmed();
        if (line.startsWith(start))
            return line;
    }
    return QByteArray();
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
