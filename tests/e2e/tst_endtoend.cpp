#include "tests/e2e/RunningClient.h"
#include "tests/support/DevService.h"
#include "tests/support/FormGeometry.h"
#include "tests/support/QrDecoder.h"
#include "tests/support/XDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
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
    void recordQueryShowsTheDeductions();
    void aboutDialog();
    void closingTheWindowEndsTheClient();

private:
    void writeConf();
    QString mainWindow() const;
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

    std::unique_ptr<DevService> m_service;
    std::unique_ptr<XDisplay> m_x;
    std::unique_ptr<RunningClient> m_client;
    QTemporaryDir m_run;
    QString m_shots;
    QByteArray m_qrText;
};

namespace {

const QString mainForm = QStringLiteral("mainwindow/Veskar.ui");
const QString loginForm = QStringLiteral("login/QLoginDialog.ui");
const QString recordForm = QStringLiteral("dialogs/QRecordDialog.ui");
const QString aboutForm = QStringLiteral("dialogs/QAboutDialog.ui");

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
    writeConf();

    QProcessEnvironment env = m_x->environment(QProcessEnvironment::systemEnvironment());
    // A guard, a token key and a temporary folder of its own: nothing of this machine's user.
    QVERIFY(QDir(m_run.path()).mkpath("tmp") && QDir(m_run.path()).mkpath("config"));
    env.insert("TMPDIR", m_run.filePath("tmp"));
    env.insert("XDG_CONFIG_HOME", m_run.filePath("config"));
    m_client = std::make_unique<RunningClient>();
    QVERIFY(m_client->start(m_run.path(), env));
}

void TestEndToEnd::cleanupTestCase()
{
    m_client.reset();
    m_x.reset();
    m_service.reset();
}

void TestEndToEnd::writeConf()
{
    QSettings conf(m_run.filePath("conf.ini"), QSettings::IniFormat);
    conf.setValue("service/baseurl", QString::fromUtf8(m_service->baseUrl()));
    conf.setValue("service/appdownloadhost", "127.0.0.1");
    conf.setValue("service/paymenturl", "http://127.0.0.1");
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

void TestEndToEnd::recordQueryShowsTheDeductions()
{
    m_x->click(mainWindow(), centre(mainForm, "pushButton_record"));
    const QString dialog = m_x->waitForWindow("^QRecordDialog$");
    QVERIFY(!dialog.isEmpty());
    m_x->click(dialog, centre(recordForm, "pushButton_search"));
    QTRY_VERIFY_WITH_TIMEOUT(!requestsTo("/clientrecord").isEmpty(), 30000);
    QThread::msleep(500); // the reply drawn into the table
    shot("record-query", dialog, recordForm);
    m_x->click(dialog, centre(recordForm, "pushButton_closel"));
    QVERIFY(m_x->waitForNoWindow("^QRecordDialog$"));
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

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
