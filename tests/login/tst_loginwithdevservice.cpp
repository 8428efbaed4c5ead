/*
 * Drives one login from the captcha to the main window against a service started for the test,
 * through the dialog's own widgets. A lambda queued before exec() plays the operator inside the
 * dialog's event loop, while ReplyWatcher keeps copies of the reply bodies, from which the lambda
 * reads the captcha id. The checks after exec() follow the token from user.ini through
 * loadSettings() to netbarToken, and require that its plain text is in neither the captured output
 * nor the log.
 */
#include "core/LogMessageHandler.h"
#include "core/ProcessValues.h"
#include "core/Settings.h"
#include "login/QLoginDialog.h"
#include "mainwindow/Veskar.h"
#include "tests/support/DevService.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/StdoutCapture.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const char machine[] = "0123456789ABCDEF0123456789ABCDEF";

// Looks at the replies a manager receives without taking them from their reader: each reply's
// body is peeked whenever data arrives, before the reader takes it at the end.
class ReplyWatcher : public QObject
{
public:
    explicit ReplyWatcher(QNetworkAccessManager *manager) { manager->installEventFilter(this); }

    // Parses the bodies anew on each call, in the order the replies were noticed. A reply without
    // data yet gives an empty object, so the size tells how many began, not how many finished.
    QList<QJsonObject> seen() const
    {
        QList<QJsonObject> objects;
        for (const auto &body : bodies)
            objects.append(QJsonDocument::fromJson(*body).object());
        return objects;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            // The child is still being built; look at it once its construction is over.
            QObject *child = static_cast<QChildEvent *>(event)->child();
            QMetaObject::invokeMethod(
                this, [this, child] { watch(child); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watch(QObject *child)
    {
        auto *reply = qobject_cast<QNetworkReply *>(child);
        if (!reply)
            return;
        // Shared by the list and the lambda, so the buffer stays put when the list grows.
        auto body = std::make_shared<QByteArray>();
        bodies.append(body);
        // Each peek replaces the copy with everything still unread: 10 bytes followed by 15 more
        // leave all 25, provided nobody reads in between.
        connect(reply, &QNetworkReply::readyRead, this,
            [reply, body] { *body = reply->peek(reply->bytesAvailable()); });
    }

    QList<std::shared_ptr<QByteArray>> bodies;
};

} // namespace

// The whole login against the development service, as start-up runs it: the dialog under
// exec(), then settings read back and the main window built.
class TestLoginWithDevService : public QObject
{
    Q_OBJECT

private slots:
    void loginStoresProtectedTokenAndOpensMainWindow();
};

void TestLoginWithDevService::loginStoresProtectedTokenAndOpensMainWindow()
{
    QTemporaryDir work;
    QTemporaryDir configHome;
    // user.ini and log.txt are opened by relative name, so the working directory must change
    // before either is written.
    QVERIFY(QDir::setCurrent(work.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    qInstallMessageHandler(logMessageHandler);
    DevService service;
    QVERIFY(service.start());
    // Must be set before the dialog exists, since its first captcha request goes out before the
    // watcher is attached.
    serverBaseUrl = service.baseUrl();
    appDownloadHost = "127.0.0.1";
    ModalAnswerer answerer;
    StdoutCapture out;

    QLoginDialog dialog(machine, nullptr);
    ReplyWatcher watcher(dialog.findChild<QNetworkAccessManager *>());
    QString plainToken;
    QTimer::singleShot(0, &dialog, [&] {
        auto edit = [&](const char *name) { return dialog.findChild<QLineEdit *>(name); };
        auto getCode = dialog.findChild<QPushButton *>("pushButton_getcode");
        auto captcha = dialog.findChild<QLabel *>("label_code_image");
        // The first captcha was asked for before the watcher existed; once it shows, the
        // operator asks for another one.
        const auto captchaShown = [&] { return !captcha->pixmap(Qt::ReturnByValue).isNull(); };
        // Rejecting ends exec(), and the checks after it report the failure; a QVERIFY here would
        // only leave the lambda.
        if (!QTest::qWaitFor(captchaShown, 5000))
            return dialog.reject();
        // With the old picture still in place the next wait would succeed at once, before the
        // reload is answered.
        captcha->clear();
        QTest::mouseClick(dialog.findChild<QPushButton *>("pushButton"), Qt::LeftButton);
        if (!QTest::qWaitFor(captchaShown, 5000) || watcher.seen().isEmpty())
            return dialog.reject();
        // The id is the part before the first comma: "abc,xyz" gives "abc".
        const QString captchaId
            = watcher.seen().first().value("data").toString().section(',', 0, 0);
        QTest::keyClicks(edit("lineEdit_account"), "demo");
        QTest::keyClicks(edit("lineEdit_password"), "demo1234");
        QTest::keyClicks(edit("lineEdit_image_code"), service.captchaAnswer(captchaId));
        QTest::mouseClick(getCode, Qt::LeftButton);
        // The disabled button is taken as the sign that the code was requested; only then is the
        // service asked for it.
        if (!QTest::qWaitFor([&] { return !getCode->isEnabled(); }, 5000))
            return dialog.reject();
        const QJsonObject sms = service.admin("GET", "/dev/smscode?account=demo").toObject();
        plainToken = sms.value("token").toString();
        QTest::keyClicks(edit("lineEdit_phone_code"), sms.value("code").toString());
        QTest::keyClick(edit("lineEdit_phone_code"), Qt::Key_Return);
    });
    QTimer::singleShot(30000, &dialog, &QDialog::reject); // a hung exchange fails, not hangs
    dialog.exec();
    QCOMPARE(answerer.take().join('|'), QString());
    // One reply each for the captcha reload, the phone code and the login.
    QCOMPARE(watcher.seen().size(), 3);
    QCOMPARE(watcher.seen().first().value("path").toString(), QStringLiteral("/reloadcaptcha"));
    QCOMPARE(dialog.resultCode, 200);
    QVERIFY(!plainToken.isEmpty());

    QFile file("user.ini");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    QVERIFY2(!raw.contains(plainToken.toUtf8()), raw);
    QSettings user("user.ini", QSettings::IniFormat);
    QCOMPARE(user.allKeys(), (QStringList { "netbar/applink", "netbar/title", "netbar/token" }));

    QCOMPARE(loadSettings(), 1);
    QCOMPARE(netbarToken, plainToken.toUtf8());
    QCOMPARE(netbarAppLink, QByteArray("http://127.0.0.1:2777/file/app2/GetAppDownloadLink.html"));
    {
        // The inner scope destroys the window before the message handler is removed and the output
        // searched.
        Veskar window(machine, nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.findChild<QLabel *>("label_client_title")->text(),
            QStringLiteral("维斯卡实名辅助客户端"));
        QTest::qWait(300); // the window's first exchange with the service runs meanwhile
    }
    qInstallMessageHandler(nullptr);
    QVERIFY(!out.text().contains(plainToken.toUtf8()));
    QFile log("log.txt");
    if (log.open(QIODevice::ReadOnly))
        QVERIFY(!log.readAll().contains(plainToken.toUtf8()));
    // Leaves the temporary directory before its destructor removes it.
    QDir::setCurrent(QDir::tempPath());
}

QTEST_MAIN(TestLoginWithDevService)
#include "tst_loginwithdevservice.moc"
