/*
 * Checks what the login dialog sends over HTTP, shows in its fields and message boxes, and writes
 * to user.ini. A test queues replies on the server, opens the dialog, types and clicks, then waits
 * until an exact number of replies has been handled before it looks at the results. The reply
 * count, the server, the box answerer and the working folder are shared members renewed by init(),
 * while the service address is a global that must be set before the dialog opens. cleanup() fails
 * a test that leaves a message box unclaimed, so expected boxes have to be taken with
 * answerer->take().
 */
#include "core/ProcessValues.h"
#include "login/QLoginDialog.h"
#include "platform/SecretStore.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/OperatorInput.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TestHttpServer.h"

#include <QAbstractEventDispatcher>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimerEvent>

#include <memory>

namespace {

// Given to the dialog's constructor and expected unchanged at the end of the "/auth/clientauth"
// body.
const char machine[] = "0123456789ABCDEF0123456789ABCDEF";

// A login reply; errCode is a JSON value so a test can send it as a string.
QByteArray reply(const char *path, const QJsonValue &errCode, const QString &data,
    const QString &msg = QString())
{
    // `path` is the name inside the reply, without the "/auth" prefix of the request target:
    // "/auth/clientauth" is answered with "/clientauth". An empty `msg` leaves the key out
    // altogether.
    QJsonObject object { { "path", path }, { "errCode", errCode }, { "data", data } };
    if (!msg.isEmpty())
        object.insert("msg", msg);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// One flat colour in a lossless format, so a single pixel is enough for captchaColour() to tell
// which picture is on show.
QString pictureBase64(const QColor &colour, const QSize &size = QSize(100, 40))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    return QString::fromLatin1(png.data().toBase64());
}

// Base64 contains no comma, so an id without one gives exactly two pieces. An empty id still gives
// two, the first of them empty.
QString captchaData(const QString &id, const QColor &colour)
{
    return id + QLatin1Char(',') + pictureBase64(colour);
}

// The form in which the password is expected in the SMS request: MD5 over the UTF-8 bytes, in
// upper-case hex.
QByteArray md5Hex(const QString &text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
}

} // namespace

// The login dialog driven as an operator would, against a loopback server that records every
// request and answers what each test queued.
class TestLoginDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void requestsCarryExactBytes();
    void smsRequestChecksFields_data();
    void smsRequestChecksFields();
    void loginChecksTokenAndCode_data();
    void loginChecksTokenAndCode();
    void enterInAnyFieldLogsIn_data();
    void enterInAnyFieldLogsIn();
    void captchaReplies_data();
    void captchaReplies();
    void smsRequestFailures_data();
    void smsRequestFailures();
    void countdownRunsFromSixtyAndEnablesAtTheNextTick();
    void loginRepliesThatDoNotSucceed();
    void successWritesUserIniAndCloses();
    void unprotectableTokenIsNotWritten();
    void unwritableUserIniKeepsDialogOpen();
    void unreachableServiceIsNamed();

private:
    void openDialog();
    bool waitReplies(int total);
    void fill(const QString &account, const QString &password, const QString &imageCode);
    void requestSmsCode(const QByteArray &replyBody);
    void logInAccepted(const QString &token);
    int countdownTimer() const;
    // Looks the field up by object name and yields null for an unknown name, so renaming a widget
    // in the dialog breaks the tests that use it.
    QLineEdit *edit(const char *name) const { return dialog->findChild<QLineEdit *>(name); }
    QPushButton *button(const char *name) const { return dialog->findChild<QPushButton *>(name); }
    QColor captchaColour() const;

    // Lasts for the whole run, unlike workDir, which is replaced for each test.
    QTemporaryDir configHome;
    std::unique_ptr<QTemporaryDir> workDir;
    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<QLoginDialog> dialog;
    std::unique_ptr<ModalAnswerer> answerer;
    // Finished requests since init(), failed ones included. waitReplies() takes totals on this
    // scale, not increments.
    int replies = 0;
};

// Keeps the key folder of the secret store out of the user's real configuration.
// unprotectableTokenIsNotWritten() changes the variable for a while and has to put this value
// back.
void TestLoginDialog::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
}

// The working folder is changed first because user.ini is a relative path. The server must exist
// before its address can be copied to the global, and both must be in place before openDialog(),
// whose dialog asks for a captcha at once.
void TestLoginDialog::init()
{
    workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(workDir->path()));
    server = std::make_unique<TestHttpServer>();
    serverBaseUrl = server->baseUrl();
    // Comes back as the host in the applink entry that successWritesUserIniAndCloses() expects.
    appDownloadHost = "dl.example.test";
    answerer = std::make_unique<ModalAnswerer>();
    replies = 0;
}

void TestLoginDialog::cleanup()
{
    // The dialog goes first, while the server and the answerer still exist. Only when no top-level
    // window is left can the list of boxes be taken as complete.
    dialog.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    QVERIFY(answerer->take().isEmpty()); // every box a test caused was checked by it
    answerer.reset();
    server.reset();
    // Leaves the folder before deleting it, since Windows does not remove a process's current
    // directory.
    QDir::setCurrent(QDir::tempPath());
    workDir.reset();
}

// Shows the dialog modally, as start-up does, and waits for the answer to its first captcha.
void TestLoginDialog::openDialog()
{
    dialog = std::make_unique<QLoginDialog>(machine, nullptr);
    // Qt runs directly connected slots in the order of connection, so the count rises after
    // whatever the constructor connected to this signal. The signal also fires for failed
    // requests, which lets openDialog() work with an unreachable service.
    connect(dialog->findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished, this,
        [this] { ++replies; });
    dialog->open();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    QVERIFY(waitReplies(1));
}

// Replies are counted after the dialog handled them, message boxes included.
bool TestLoginDialog::waitReplies(int total)
{
    // The wait ends as soon as the total is reached or passed, and the second test then rejects a
    // surplus reply. With `total` 2, a count of 3 returns false at once instead of running into
    // the 5 second limit.
    return QTest::qWaitFor([&] { return replies >= total; }, 5000) && replies == total;
}

// Fills only what the SMS request needs. The SMS code field belongs to the login step and is typed
// separately.
void TestLoginDialog::fill(
    const QString &account, const QString &password, const QString &imageCode)
{
    typeText(edit("lineEdit_account"), account);
    typeText(edit("lineEdit_password"), password);
    typeText(edit("lineEdit_image_code"), imageCode);
}

void TestLoginDialog::requestSmsCode(const QByteArray &replyBody)
{
    server->queueReply("/auth/sendverifycode", replyBody);
    // Counted from the current total because callers arrive with different histories: 1 reply
    // after openDialog(), 3 after two captcha reloads. A request the dialog sends in response to
    // this reply is left for the caller to await.
    const int before = replies;
    QTest::mouseClick(button("pushButton_getcode"), Qt::LeftButton);
    QVERIFY(waitReplies(before + 1));
}

// The whole login up to a "/clientauth" reply that accepts it, with `token` from the SMS step.
void TestLoginDialog::logInAccepted(const QString &token)
{
    openDialog();
    fill("desk", "pw", "c1");
    requestSmsCode(reply("/sendverifycode", 200, token));
    typeText(edit("lineEdit_phone_code"), "1234");
    // The data differs from `token`, so a test can tell which of the two values was stored.
    server->queueReply("/auth/clientauth", reply("/clientauth", 200, "other"));
    QTest::mouseClick(button("pushButton_login"), Qt::LeftButton);
    // Captcha, SMS code and login make three. The login reply has been handled here, but whether
    // the result could be saved is for the caller to check.
    QVERIFY(waitReplies(3));
}

// Finds the countdown by its one second interval among the timers registered on the dialog object
// itself. A QTimer child would not be listed, as it registers under its own object. Qt timer ids
// are never 0, so 0 can mean that no countdown is running.
int TestLoginDialog::countdownTimer() const
{
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(dialog.get());
    for (const QAbstractEventDispatcher::TimerInfo &timer : timers) {
        if (timer.interval == 1000)
            return timer.timerId;
    }
    return 0;
}

// An invalid colour means that the label holds no picture, which captchaReplies() expects after an
// image that does not load.
QColor TestLoginDialog::captchaColour() const
{
    const QPixmap shown
        = dialog->findChild<QLabel *>("label_code_image")->pixmap(Qt::ReturnByValue);
    return shown.isNull() ? QColor() : shown.toImage().pixelColor(0, 0);
}

// Follows one dialog through five requests: the first captcha, two reloads, the SMS code and the
// login. The indexes into requests() depend on that order.
void TestLoginDialog::requestsCarryExactBytes()
{
    openDialog();
    QCOMPARE(server->requests().size(), 1);
    QCOMPARE(server->requests()[0].method, QByteArray("GET"));
    QCOMPARE(server->requests()[0].target, QByteArray("/auth/getcaptcha"));
    QCOMPARE(server->requests()[0].header("content-type"), QByteArray());

    // No captcha has arrived yet: the reload asks with an empty id.
    server->queueReply(
        "/auth/reloadcaptcha", reply("/reloadcaptcha", 200, captchaData("c+1/=", Qt::blue)));
    {
        // The capture covers this one click only, so the comparison also proves that nothing else
        // is printed during the reload.
        StdoutCapture out;
        QTest::mouseClick(button("pushButton"), Qt::LeftButton);
        QVERIFY(waitReplies(2));
        QCOMPARE(out.lines(), QByteArrayList { "reloadCode" });
    }
    QCOMPARE(server->requests()[1].target, QByteArray("/auth/reloadcaptcha?captchaid="));
    QCOMPARE(captchaColour(), QColor(Qt::blue));
    // Nothing is queued for this reload; only its target matters. It carries the id of the
    // previous reply with "+", "/" and "=" unescaped, whereas the form body further down escapes
    // them.
    QTest::mouseClick(button("pushButton"), Qt::LeftButton);
    QVERIFY(waitReplies(3));
    QCOMPARE(server->requests()[2].target, QByteArray("/auth/reloadcaptcha?captchaid=c+1/="));

    fill(QStringLiteral(" 网吧 desk "), QStringLiteral("  pa ss "), QStringLiteral(" x9 "));
    requestSmsCode(reply("/sendverifycode", 200, QStringLiteral("tok+/=")));
    const RecordedRequest sms = server->requests()[3];
    QCOMPARE(sms.method, QByteArray("POST"));
    QCOMPARE(sms.target, QByteArray("/auth/sendverifycode"));
    QCOMPARE(sms.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    // Outer spaces are dropped and inner ones kept: " 网吧 desk " is sent as "网吧 desk" with its
    // space as %20, the password is hashed as "pa ss", and " x9 " becomes "x9". The captcha id
    // "c+1/=" turns into "c%2B1%2F%3D".
    QCOMPARE(sms.body,
        "username=%E7%BD%91%E5%90%A7%20desk&password=" + md5Hex("pa ss")
            + "&captchaid=c%2B1%2F%3D&captchacode=x9");
    // An accepted SMS request moves the focus to the field the operator needs next.
    QCOMPARE(dialog->focusWidget(), edit("lineEdit_phone_code"));

    // The SMS code goes as typed, spaces included; Enter in its field logs in.
    typeText(edit("lineEdit_phone_code"), QStringLiteral(" 12 34"));
    QTest::keyClick(edit("lineEdit_phone_code"), Qt::Key_Return);
    QVERIFY(waitReplies(5));
    const RecordedRequest login = server->requests()[4];
    QCOMPARE(login.method, QByteArray("POST"));
    QCOMPARE(login.target, QByteArray("/auth/clientauth"));
    QCOMPARE(login.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    // The token is the data of the SMS reply, escaped for the form. The leading space of the code
    // survives as %20, unlike the spaces around the account.
    QCOMPARE(login.body, "token=tok%2B%2F%3D&code=%2012%2034&machine=" + QByteArray(machine));
}

void TestLoginDialog::smsRequestChecksFields_data()
{
    // clang-format off
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("imageCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("all empty") << "" << "" << "" << "请填写账号" << "lineEdit_account";
    QTest::newRow("account only spaces") << "   " << "pw" << "c1" << "请填写账号"
                                         << "lineEdit_account";
    QTest::newRow("no password") << "desk" << "" << "c1" << "请填写密码" << "lineEdit_password";
    // The picture code is empty as well, but only the password is reported: the first failing
    // field in the order account, password, picture code decides the message and the focus.
    QTest::newRow("password only spaces") << "desk" << "  " << "" << "请填写密码"
                                          << "lineEdit_password";
    QTest::newRow("no picture code") << "desk" << "pw" << " " << "请填写图片验证码"
                                     << "lineEdit_image_code";
    // clang-format on
}

// A refused request has to leave no trace on the server and no change in the form.
void TestLoginDialog::smsRequestChecksFields()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QString, imageCode);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    openDialog();
    fill(account, password, imageCode);
    QTest::mouseClick(button("pushButton_getcode"), Qt::LeftButton);
    QCOMPARE(answerer->take(), QStringList { message });
    QCOMPARE(dialog->focusWidget()->objectName(), focus);
    QCOMPARE(server->count("/auth/sendverifycode"), 0);
    // The fields keep their spaces, so trimming may affect only the values that are checked and
    // sent, not the text on show.
    QCOMPARE(edit("lineEdit_account")->text(), account);
    QCOMPARE(edit("lineEdit_password")->text(), password);
    QCOMPARE(edit("lineEdit_image_code")->text(), imageCode);
}

void TestLoginDialog::loginChecksTokenAndCode_data()
{
    // clang-format off
    QTest::addColumn<bool>("haveToken");
    QTest::addColumn<QString>("smsCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // The missing token is reported although a code was typed, and the focus stays on the clicked
    // button. With a token and no code, the next row expects the focus in the code field.
    QTest::newRow("no token, code typed") << false << "1234" << "请先获取短信验证码"
                                          << "pushButton_login";
    QTest::newRow("token, no code") << true << "" << "请输入手机验证码" << "lineEdit_phone_code";
    // clang-format on
}

void TestLoginDialog::loginChecksTokenAndCode()
{
    QFETCH(bool, haveToken);
    QFETCH(QString, smsCode);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    openDialog();
    // The token has no input field of its own, so the test obtains one through a complete SMS
    // request.
    if (haveToken) {
        fill("desk", "pw", "c1");
        requestSmsCode(reply("/sendverifycode", 200, "t1"));
    }
    typeText(edit("lineEdit_phone_code"), smsCode);
    QTest::mouseClick(button("pushButton_login"), Qt::LeftButton);
    QCOMPARE(answerer->take(), QStringList { message });
    QCOMPARE(dialog->focusWidget()->objectName(), focus);
    QCOMPARE(server->count("/auth/clientauth"), 0);
}

void TestLoginDialog::enterInAnyFieldLogsIn_data()
{
    // clang-format off
    QTest::addColumn<QString>("field");
    for (const char *field :
         {"lineEdit_account", "lineEdit_password", "lineEdit_image_code", "lineEdit_phone_code"})
        QTest::newRow(field) << field;
    // clang-format on
}

void TestLoginDialog::enterInAnyFieldLogsIn()
{
    QFETCH(QString, field);
    openDialog();
    fill("desk", "pw", "c1");
    typeText(edit("lineEdit_phone_code"), "1234");
    // The click gives the field the focus first, as the key press is meant to come from there.
    // QDialog hands Enter to its default button, and this dialog has several buttons, so the test
    // pins which one is meant.
    QTest::mouseClick(edit(field.toLatin1()), Qt::LeftButton);
    QTest::keyClick(edit(field.toLatin1()), Qt::Key_Return);
    // With every SMS field filled, Enter still means the login, which lacks its token.
    QCOMPARE(answerer->take(), QStringList { "请先获取短信验证码" });
    QCOMPARE(server->count("/auth/sendverifycode"), 0);
    QCOMPARE(edit("lineEdit_phone_code")->text(), QStringLiteral("1234"));
}

void TestLoginDialog::captchaReplies_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("body");
    // `shown` lists the message boxes in order. `idAfter` and `pictureAfter` describe the captcha
    // held afterwards; "old" with `kept` means that the reply changed nothing.
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("idAfter");
    QTest::addColumn<QColor>("pictureAfter");
    const QString msg = QStringLiteral("验证码获取失败");
    const QStringList box{msg};
    const QColor kept(Qt::red);
    QTest::newRow("new captcha") << reply("/reloadcaptcha", 200, captchaData("new", Qt::blue))
                                 << QStringList() << "new" << QColor(Qt::blue);
    QTest::newRow("on the first path too")
            << reply("/getcaptcha", 200, captchaData("new", Qt::blue)) << QStringList() << "new"
            << QColor(Qt::blue);
    // The data starts with the comma, which still makes two pieces: the reply is accepted and the
    // id becomes empty.
    QTest::newRow("empty id piece") << reply("/reloadcaptcha", 200, captchaData("", Qt::blue))
                                    << QStringList() << "" << QColor(Qt::blue);
    // "AAAA" is valid base64 but no image. The id is taken all the same and the old picture is
    // removed, without a message box.
    QTest::newRow("picture does not load") << reply("/reloadcaptcha", 200, "new,AAAA")
                                           << QStringList() << "new" << QColor();
    // A valid PNG, 4097 pixels wide and 4 high, is treated like one that cannot be decoded: new
    // id, no picture.
    QTest::newRow("picture over the size bound")
            << reply("/reloadcaptcha", 200, "new," + pictureBase64(Qt::blue, QSize(4097, 4)))
            << QStringList() << "new" << QColor();
    QTest::newRow("one piece") << reply("/reloadcaptcha", 200, "abc", msg) << box << "old" << kept;
    // The appended ",x" adds a second comma. Anything but two pieces counts as a failure, so `msg`
    // is shown and the old captcha stays.
    QTest::newRow("three pieces")
            << reply("/reloadcaptcha", 200, captchaData("a", Qt::blue) + ",x", msg) << box
            << "old" << kept;
    QTest::newRow("errCode 500") << reply("/reloadcaptcha", 500, captchaData("new", Qt::blue), msg)
                                 << box << "old" << kept;
    // The code has to be the JSON number 200; the string is handled as an error.
    QTest::newRow("errCode as the string \"200\"")
            << reply("/reloadcaptcha", "200", captchaData("new", Qt::blue), msg) << box << "old"
            << kept;
    // Paths are compared with case. A reply that matches no path is dropped silently, even though
    // it carries a message.
    QTest::newRow("path in other case")
            << reply("/ReloadCaptcha", 200, captchaData("new", Qt::blue), msg) << QStringList()
            << "old" << kept;
    QTest::newRow("no path") << QByteArray(R"({"errCode":500,"msg":"x"})") << QStringList()
                             << "old" << kept;
    // clang-format on
}

void TestLoginDialog::captchaReplies()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, shown);
    QFETCH(QString, idAfter);
    QFETCH(QColor, pictureAfter);
    // Starts from a known captcha, so that a reply which changes nothing can be told from one
    // which clears the picture.
    server->queueReply("/auth/getcaptcha", reply("/getcaptcha", 200, captchaData("old", Qt::red)));
    openDialog();
    QCOMPARE(captchaColour(), QColor(Qt::red));
    fill("desk", "pw", "answer");

    server->queueReply("/auth/reloadcaptcha", body);
    QTest::mouseClick(button("pushButton"), Qt::LeftButton);
    QVERIFY(waitReplies(2));
    QCOMPARE(answerer->take(), shown);
    QCOMPARE(captchaColour(), pictureAfter);
    // The dialog does not show the id it holds, so another reload is sent to reveal it in the
    // request target.
    QTest::mouseClick(button("pushButton"), Qt::LeftButton);
    QVERIFY(waitReplies(3));
    QCOMPARE(server->requests().last().target, "/auth/reloadcaptcha?captchaid=" + idAfter.toUtf8());
    // The typed picture code survives in every row, also when a new picture has arrived.
    QCOMPARE(edit("lineEdit_image_code")->text(), QStringLiteral("answer"));
}

void TestLoginDialog::smsRequestFailures_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("newCaptcha");
    // A refusal shows the server's message and fetches a fresh captcha without being asked.
    QTest::newRow("refused") << reply("/sendverifycode", 500, "t1", "图片验证码错误")
                             << "图片验证码错误" << true;
    QTest::newRow("errCode as the string \"200\"")
            << reply("/sendverifycode", "200", "t1", "图片验证码错误") << "图片验证码错误" << true;
    // Status 200 without a token is a failure too, but the dialog uses its own text instead of the
    // "ok" from the server, and the captcha is kept.
    QTest::newRow("accepted with empty data") << reply("/sendverifycode", 200, "", "ok")
                                              << "授权信息获取失败" << false;
    // clang-format on
}

void TestLoginDialog::smsRequestFailures()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(bool, newCaptcha);
    server->queueReply("/auth/getcaptcha", reply("/getcaptcha", 200, captchaData("old", Qt::red)));
    // Reached only if the dialog asks for a captcha again; otherwise the red picture stays and the
    // count of requests remains 1.
    server->queueReply("/auth/getcaptcha", reply("/getcaptcha", 200, captchaData("new", Qt::blue)));
    openDialog();
    fill("desk", "pw", "answer");
    requestSmsCode(body);
    QCOMPARE(answerer->take(), QStringList { message });
    if (newCaptcha) {
        // The third reply belongs to the captcha request that the dialog sends by itself after the
        // refusal.
        QVERIFY(waitReplies(3));
        QCOMPARE(server->requests()[2].target, QByteArray("/auth/getcaptcha"));
    }
    QCOMPARE(server->count("/auth/getcaptcha"), newCaptcha ? 2 : 1);
    QCOMPARE(captchaColour(), newCaptcha ? QColor(Qt::blue) : QColor(Qt::red));
    QCOMPARE(edit("lineEdit_image_code")->text(), QStringLiteral("answer"));
    // A failed request must not start the countdown, or the operator would have to wait before
    // trying again.
    QVERIFY(button("pushButton_getcode")->isEnabled());
    QCOMPARE(button("pushButton_getcode")->text(), QStringLiteral("获取短信验证码"));
    QCOMPARE(countdownTimer(), 0);
    // No token was taken: the login still asks for the SMS code first.
    typeText(edit("lineEdit_phone_code"), "1234");
    QTest::mouseClick(button("pushButton_login"), Qt::LeftButton);
    QCOMPARE(answerer->take(), QStringList { "请先获取短信验证码" });
}

void TestLoginDialog::countdownRunsFromSixtyAndEnablesAtTheNextTick()
{
    openDialog();
    fill("desk", "pw", "c1");
    QPushButton *getCode = button("pushButton_getcode");
    requestSmsCode(reply("/sendverifycode", 200, "t1"));
    QVERIFY(!getCode->isEnabled());
    QCOMPARE(getCode->text(), QStringLiteral("剩余 60..."));

    // A second accepted request (sent before the first answer in real use) restarts at 60 and
    // leaves a single countdown timer.
    const int firstTimer = countdownTimer();
    // A hand-made tick brings the display to 59, so that the return to 60 after the second reply
    // can be seen.
    QTimerEvent firstTick(firstTimer);
    QApplication::sendEvent(dialog.get(), &firstTick);
    QCOMPARE(getCode->text(), QStringLiteral("剩余 59..."));
    server->queueReply("/auth/sendverifycode", reply("/sendverifycode", 200, "t2"));
    // The button is disabled during the countdown and would ignore a click, so the slot is called
    // by name.
    QMetaObject::invokeMethod(dialog.get(), "getSMSCode");
    QVERIFY(waitReplies(3));
    QCOMPARE(getCode->text(), QStringLiteral("剩余 60..."));
    const int timer = countdownTimer();
    QVERIFY(timer != 0);
    // A late tick of the replaced timer must not shorten the new countdown. Qt may reuse a
    // released id, and then the old one cannot be told apart, hence the condition.
    QTimerEvent stale(firstTimer);
    if (firstTimer != timer) {
        QApplication::sendEvent(dialog.get(), &stale);
        QCOMPARE(getCode->text(), QStringLiteral("剩余 60..."));
    }
    // An id that is not the countdown's must leave the number alone.
    QTimerEvent foreign(timer + 1000);
    QApplication::sendEvent(dialog.get(), &foreign);
    QCOMPARE(getCode->text(), QStringLiteral("剩余 60..."));

    // Ticks are sent directly, so the real timer cannot interleave.
    QTimerEvent tick(timer);
    // 59 ticks take the display from 60 to 1. The next shows 0 with the button still disabled, and
    // only the 61st restores the text, enables the button and stops the timer.
    for (int i = 0; i < 59; ++i)
        QApplication::sendEvent(dialog.get(), &tick);
    QCOMPARE(getCode->text(), QStringLiteral("剩余 1..."));
    QApplication::sendEvent(dialog.get(), &tick);
    QCOMPARE(getCode->text(), QStringLiteral("剩余 0..."));
    QVERIFY(!getCode->isEnabled());
    QApplication::sendEvent(dialog.get(), &tick);
    QCOMPARE(getCode->text(), QStringLiteral("获取短信验证码"));
    QVERIFY(getCode->isEnabled());
    QCOMPARE(countdownTimer(), 0);
    // A tick that arrives after the timer has stopped must not start the display counting again.
    QApplication::sendEvent(dialog.get(), &tick);
    QCOMPARE(getCode->text(), QStringLiteral("获取短信验证码"));
}

void TestLoginDialog::loginRepliesThatDoNotSucceed()
{
    openDialog();
    fill("desk", "pw", "c1");
    requestSmsCode(reply("/sendverifycode", 200, "t1"));
    typeText(edit("lineEdit_phone_code"), "1111");

    server->queueReply("/auth/clientauth", reply("/clientauth", 401, "", "短信验证码错误"));
    QTest::mouseClick(button("pushButton_login"), Qt::LeftButton);
    QVERIFY(waitReplies(3));
    QCOMPARE(answerer->take(), QStringList { "短信验证码错误" });

    // Success reported under the request's own path matches nothing.
    server->queueReply("/auth/clientauth", reply("/auth/clientauth", 200, "t1"));
    QTest::mouseClick(button("pushButton_login"), Qt::LeftButton);
    QVERIFY(waitReplies(4));
    QCOMPARE(answerer->take(), QStringList());

    // No reply is queued for this third attempt; it shows that the login can still be sent after
    // an unmatched reply.
    QTest::mouseClick(button("pushButton_login"), Qt::LeftButton);
    QVERIFY(waitReplies(5));
    // Failed logins use up neither the token nor the typed code: the three bodies are identical.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(server->requestsTo("/auth/clientauth")[i].body,
            "token=t1&code=1111&machine=" + QByteArray(machine));
    // Unlike a refused SMS request, a refused login does not fetch a new captcha.
    QCOMPARE(server->count("/auth/getcaptcha"), 1);
    QCOMPARE(dialog->resultCode, 0);
    QVERIFY(dialog->isVisible());
    QVERIFY(!QFile::exists("user.ini"));
    QCOMPARE(edit("lineEdit_phone_code")->text(), QStringLiteral("1111"));
}

void TestLoginDialog::successWritesUserIniAndCloses()
{
    const QString token = QStringLiteral("tok-8f3a+/=");
    StdoutCapture out;
    logInAccepted(token);
    QCOMPARE(dialog->resultCode, 200);
    QVERIFY(!dialog->isVisible());

    QFile file("user.ini");
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Read as raw bytes, because QSettings would hide how the title is encoded and whether the
    // token stands there in clear text.
    const QByteArray raw = file.readAll();
    QVERIFY2(raw.contains(QStringLiteral("title=维斯卡实名辅助客户端").toUtf8()), raw);
    QVERIFY2(
        raw.contains("applink=http://dl.example.test:2777/file/app2/GetAppDownloadLink.html"), raw);
    // "other" is the data of the login reply, which must not end up in the file either.
    QVERIFY2(!raw.contains(token.toUtf8()) && !raw.contains("other"), raw);
    QSettings user("user.ini", QSettings::IniFormat);
    QCOMPARE(user.childGroups(), QStringList { "netbar" });
    // The three entries are title, applink and token.
    QCOMPARE(user.allKeys().size(), 3);
    const QByteArray stored = user.value("netbar/token").toByteArray();
    QVERIFY(!stored.isEmpty());
    // The token kept is the SMS reply's, not the login reply's data.
    QCOMPARE(createSecretStore()->unprotect(stored), token.toUtf8());
    // The capture has been running since before the login, so this covers the output of the whole
    // sequence.
    QVERIFY(!out.text().contains(token.toUtf8()));
}

void TestLoginDialog::unprotectableTokenIsNotWritten()
{
#ifdef _WIN32
    QSKIP("DPAPI keeps the user's key itself, in no folder of ours");
#endif
    // The key folder cannot be created below a plain file.
    QFile blocker(workDir->filePath("not-a-folder"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Set before the dialog is created. With a plain file as the configuration folder, no folder
    // can be made below it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker.fileName()));
    logInAccepted("t1");
    // Restored ahead of the checks, because a failing one returns from the test and would leave
    // the wrong folder to later tests.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    QCOMPARE(answerer->take(), QStringList { "登录信息保存失败，请检查用户配置目录权限" });
    // Without a protected token nothing is written at all, not even the title and the link.
    QVERIFY(!QFile::exists("user.ini"));
    QCOMPARE(dialog->resultCode, 0);
    QVERIFY(dialog->isVisible());
}

void TestLoginDialog::unwritableUserIniKeepsDialogOpen()
{
    // A folder with the file's name blocks the write even for a user whom file permissions do not
    // stop.
    QVERIFY(QDir().mkdir("user.ini"));
    logInAccepted("t1");
    QCOMPARE(answerer->take(), QStringList { "登录信息保存失败，请检查工作目录的权限和磁盘空间" });
    QCOMPARE(dialog->resultCode, 0);
    QVERIFY(dialog->isVisible());
}

// Without a service the captcha picture says so instead of staying an empty white box, and
// "看不清楚，换一张" tries again; the SMS and login buttons say why nothing happened.
void TestLoginDialog::unreachableServiceIsNamed()
{
    // Replaces the address set by init(), so the request for the first captcha already fails; that
    // failure is the one reply openDialog() waits for.
    serverBaseUrl = "http://127.0.0.1:" + QByteArray::number(TestHttpServer::closedPort());
    openDialog();
    auto *picture = dialog->findChild<QLabel *>("label_code_image");
    QCOMPARE(picture->text(), QString("无法连接认证服务"));
    QVERIFY(picture->pixmap(Qt::ReturnByValue).isNull());

    fill("desk", "pw", "c1");
    QTest::mouseClick(button("pushButton_getcode"), Qt::LeftButton);
    QVERIFY(waitReplies(2));
    QCOMPARE(answerer->take(),
        QStringList { "无法连接认证服务，短信验证码没有发送。请检查网络后重试。" });
    // The failed request leaves the button usable, so the operator can retry at once.
    QVERIFY(button("pushButton_getcode")->isEnabled());

    serverBaseUrl = server->baseUrl(); // the service is back
    server->queueReply(
        "/auth/reloadcaptcha", reply("/reloadcaptcha", 200, captchaData("id2", Qt::darkGreen)));
    QTest::mouseClick(button("pushButton"), Qt::LeftButton);
    QVERIFY(waitReplies(3));
    // The notice and the picture share one label, so a successful reload has to clear the text as
    // well as set the picture.
    QVERIFY(picture->text().isEmpty());
    QVERIFY(!picture->pixmap(Qt::ReturnByValue).isNull());
}

QTEST_MAIN(TestLoginDialog)
#include "tst_logindialog.moc"
