/*
 * Drives a running service process over HTTP the way its client does and judges the replies, the
 * points left and the records written. One process and one logged-in token serve nearly all tests;
 * the points go back to 100 before each test row, while records and queued customers carry over.
 * Ordinary requests go through Qt's network manager, and those that must reach the service byte
 * for byte go through a bare socket. The routes under /dev/ set up what a test needs, such as a
 * forced verdict or a waiting customer, and reveal captcha answers and SMS codes.
 */
#include "tests/support/DevService.h"

#include <QBuffer>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

// Tokens are tied to the machine they were activated for. The first value is the one the shared
// token belongs to; the second serves to show that the same token is refused elsewhere.
const QByteArray machine = "0123456789ABCDEF0123456789ABCDEF";
const QByteArray otherMachine = "FEDCBA9876543210FEDCBA9876543210";
// The last character is a check on the 17 digits before it: their weighted sum modulo 11 picks it.
// Here the sum is 368, the remainder 5, and the character 7.
const QString validId = QStringLiteral("123456789012345677");
// Only the 17th digit counts here, with weight 2. The remainder 2 is the one written as X, so this
// number covers the check character that isn't a digit.
const QString validIdX = QStringLiteral("00000000000000001X");

// One answer as the tests look at it. When no answer came, status stays 0 and the rest stays
// empty, so a comparison with an expected status fails instead of crashing.
struct Reply
{
    int status = 0;
    QByteArray headers; // the header block, of raw() only
    QByteArray body;
    // Filled only when the body is a JSON object. An array, as /dev/requests returns, leaves it
    // empty, and the test has to look at the body instead.
    QJsonObject json;
};

// Encodes the UTF-8 bytes of the text. Base64 needs it as much as names do: a bare "+" in a form
// body is read as a space, and "=" and "/" are encoded along with it.
QByteArray pct(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

// Paints a picture of one colour in memory and returns the file's bytes as Base64 without line
// breaks. The colour tells the card photo from the live one, and size and format are there for the
// test of the size bound.
QByteArray photoBase64(const QColor &color = Qt::darkCyan, const QSize &size = QSize(64, 80),
    const char *format = "JPG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return file.toBase64();
}

// About 200 KB of JPEG, as a camera's live photo is: noise does not compress.
QByteArray largePhotoBase64()
{
    // The noise is different on each run, so the exact size varies; the test that uses the photo
    // checks a lower bound before it relies on it. The top byte set to ff is what this pixel
    // format expects.
    QImage image(400, 500, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, QRandomGenerator::global()->generate() | 0xff000000u);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return jpeg.toBase64();
}

// Passwords travel as the MD5 of their text in upper-case hex. The request log test searches for
// this same form to prove that it was masked.
QByteArray md5Hex(const QString &text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data fills the
// table for the slot of the same name. Since all of them share one service, a test must take back
// or use up what it leaves there: a customer still in the queue would be handed to the next test
// that asks for the points.
class TestDevService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void captchaIsAPictureWithAnId();
    void reloadReplacesTheCaptcha();
    void sendVerifyCodeRefusals_data();
    void sendVerifyCodeRefusals();
    void captchaAnswersOnce();
    void smsLoginRetriesAfterAWrongCode();

    void sessionChecks_data();
    void sessionChecks();
    void clientInfoIsJsonText();
    void qrTextHasTheClientsShape();
    void checkReportsPoints();
    void qrCustomersAreDeliveredOnce();
    void photoUpdateNeedsADeliveredChecksum();

    void verificationsDeductAndRecord_data();
    void verificationsDeductAndRecord();
    void recordsFollowTheTimeRange();
    void repliesAreJsonOfTheirLength_data();
    void repliesAreJsonOfTheirLength();
    void realSizePhotosAreAccepted();
    void edgeInputsAreJudged_data();
    void edgeInputsAreJudged();
    void exhaustedPointsRefuseWithoutDeduction();
    void forcedErrorAppliesToTheNextRequestOnly();
    void stallHoldsTheAnswerAfterTheCharge();
    void concurrentVerificationsEachCostOnePoint();
    void lockedDatabaseFailsWritesWhole_data();
    void lockedDatabaseFailsWritesWhole();
    void changeByAnotherProgramIsSeen();

    void badInput_data();
    void badInput();
    void multipartBodyIsMalformed_data();
    void multipartBodyIsMalformed();
    void oversizedBodyIsRefused();
    void chunkedBodyStopsAtTheLimit();
    void smsCodeGuessesVoidThePendingToken();

    void adminGate_data();
    void adminGate();
    void slowClientsLeaveWorkersForOthers();
    void tricklingHeadersMeetADeadline();
    void pipelinedAndChunkedRequestsAreFramed();
    void connectionBurstIsNotDropped();
    void unreadOutputNeverBlocks();

    void adminPageAndForm();
    void requestLogMasksSecrets();
    void helpNamesTheDemoAccount();

private:
    Reply call(
        const QByteArray &method, const QByteArray &pathAndQuery, const QByteArray &body = {});
    Reply raw(const QByteArray &method, const QByteArray &target, const QByteArray &body,
        const QByteArray &headers = {});
    QByteArray hostAndPort() const;
    QJsonObject newCaptcha(QString *id);
    QByteArray sendVerifyCode(const QString &captchaAnswer, const QString &password = "demo1234");
    QByteArray verificationBody(const QString &path, const QByteArray &token, const QString &name,
        const QString &id, const QString &checksum = {});
    QJsonArray records(const QDateTime &from, const QDateTime &to);
    int points();
    void setPoints(int points);

    // Started once in initTestCase(). Its admin() and captchaAnswer() calls reach the service past
    // the client's routes, and its databasePath() lets tests open the same file from outside.
    DevService m_service;
    QNetworkAccessManager m_network;
    // Active for `machine` from initTestCase() on. The _data slots run later than that, so their
    // rows can already contain it.
    QByteArray m_token;
};

// Sends one form request and waits up to 10 seconds for its end. The wait runs the event loop, so
// timers and other replies of the calling test go on meanwhile. After a timeout the result has
// status 0.
Reply TestDevService::call(
    const QByteArray &method, const QByteArray &pathAndQuery, const QByteArray &body)
{
    QNetworkRequest request(QUrl(QString::fromUtf8(m_service.baseUrl() + pathAndQuery)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
    // The signal is emitted once. The check of isFinished() keeps the code from waiting the full
    // time for a signal that has already gone by.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(10000);
    Reply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.json = QJsonDocument::fromJson(result.body).object();
    reply->deleteLater();
    return result;
}

QByteArray TestDevService::hostAndPort() const
{
    return m_service.baseUrl().mid(int(strlen("http://")));
}

// Exact bytes on the wire, for what QUrl would repair before sending. `headers` (each line
// ended by CR LF) come first and replace the default Host and Content-Length.
Reply TestDevService::raw(const QByteArray &method, const QByteArray &target,
    const QByteArray &body, const QByteArray &headers)
{
    // The URL is parsed only for host and port; the request target goes out as the caller wrote
    // it, broken percent signs included.
    const QUrl base(QString::fromUtf8(m_service.baseUrl()));
    QTcpSocket socket;
    socket.connectToHost(base.host(), quint16(base.port()));
    if (!socket.waitForConnected(5000))
        return {};
    QByteArray head = headers;
    // A caller that gives a Host line replaces the default one, which the admin gate tests need.
    // The search is for this exact spelling, so write the header name the same way.
    if (!headers.contains("Host:"))
        head += "Host: " + hostAndPort() + "\r\n";
    // A chunked body must go without a Content-Length, because its length is told by the chunks
    // themselves.
    if (!headers.contains("Transfer-Encoding:"))
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // The caller's headers stand ahead of this Content-Type, which is how the multipart test gets
    // its own type in first. Connection: close makes the service end the connection after the
    // reply, and the loop below takes that as the end of the data.
    socket.write(method + ' ' + target + " HTTP/1.1\r\n" + head
        + "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\n\r\n" + body);
    QByteArray response;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000))
        response += socket.readAll();
    // Bytes that came together with the close are still in the buffer after the loop has ended.
    response += socket.readAll();
    Reply result;
    // The status line reads "HTTP/1.1 200 OK", so the three digits begin at offset 9. An empty
    // response gives 0.
    result.status = response.mid(9, 3).toInt();
    const int bodyAt = response.indexOf("\r\n\r\n") + 4;
    result.headers = response.left(bodyAt);
    result.body = response.mid(bodyAt);
    result.json = QJsonDocument::fromJson(result.body).object();
    return result;
}

// Asks for a fresh captcha and returns the whole reply. Its data is the id, a comma and the
// picture as Base64, and since Base64 has no comma, the part before the first one is the id.
QJsonObject TestDevService::newCaptcha(QString *id)
{
    const Reply reply = call("GET", "/auth/getcaptcha");
    *id = reply.json["data"].toString().section(',', 0, 0);
    return reply.json;
}

// Returns the body for /auth/sendverifycode and leaves the posting to the caller, though it does
// fetch a new captcha on the way. A null answer stands for the right one, looked up through the
// admin route; an empty but non-null answer is sent as it is. The test table depends on that
// difference.
QByteArray TestDevService::sendVerifyCode(const QString &captchaAnswer, const QString &password)
{
    QString id;
    newCaptcha(&id);
    const QString answer = captchaAnswer.isNull() ? m_service.captchaAnswer(id) : captchaAnswer;
    return "username=demo&password=" + md5Hex(password) + "&captchaid=" + pct(id)
        + "&captchacode=" + pct(answer);
}

// Builds the fields that each of the three verification routes takes. The photo update has the
// live photo and a checksum but no name or id, the card route has both photos, and the manual
// route has the live photo alone. Arguments a route doesn't take are ignored. The bodies with a
// person start with "&", and the service accepts that empty first pair.
QByteArray TestDevService::verificationBody(const QString &path, const QByteArray &token,
    const QString &name, const QString &id, const QString &checksum)
{
    const QByteArray tail = "&token=" + pct(token) + "&machine=" + machine;
    const QByteArray live = "zp2=" + pct(photoBase64());
    if (path == "/updatecurrentphoto")
        return live + tail + "&checkSum=" + pct(checksum);
    const QByteArray person = "&name=" + pct(name) + "&id=" + pct(id);
    if (path == "/checkwithidcard")
        return person + "&zp1=" + pct(photoBase64(Qt::darkRed)) + '&' + live + tail;
    return person + '&' + live + tail;
}

// Lists the shared token's records between two times, both ends included. The format drops
// fractions of a second, so callers start a second or so early to be sure of catching a record
// written just now.
QJsonArray TestDevService::records(const QDateTime &from, const QDateTime &to)
{
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    const Reply reply = call("PUT", "/clientrecord",
        "&token=" + pct(m_token) + "&start=" + pct(from.toString(format))
            + "&end=" + pct(to.toString(format)) + "&machine=" + machine);
    // The list is JSON text inside a JSON string, so it is parsed a second time. Text that isn't
    // an array gives an empty list, which makes a refusal look like no records.
    return QJsonDocument::fromJson(reply.json["data"].toString().toUtf8()).array();
}

// Reads the points from the client's polling route. That route also delivers a queued customer, so
// a call here takes one out of the queue. A reply without "money" gives -1, which no test expects.
int TestDevService::points()
{
    const Reply reply = call("GET", "/checkclientqrcode?token=" + m_token + "&machine=" + machine);
    return reply.json["money"].toInt(-1);
}

// A failed check leaves this helper but not the test that called it; the failure is recorded and
// the caller goes on.
void TestDevService::setPoints(int points)
{
    QVERIFY(
        m_service.admin("POST", "/dev/points", "account=demo&points=" + QByteArray::number(points))
            .toObject()["ok"]
            .toBool());
}

// If a check fails here, Qt Test skips the tests, as they'd have neither service nor token.
void TestDevService::initTestCase()
{
    // The service is on the local machine, and a proxy set on the system could swallow or alter
    // the requests.
    m_network.setProxy(QNetworkProxy::NoProxy);
    QVERIFY2(m_service.start(), qPrintable(m_service.output()));
    m_token = m_service.activeToken(machine);
    QCOMPARE(m_token.size(), 32);
}

// Runs before each row of a table too, which is why tests can compare with 100, or with 99 after
// one verification. Nothing else is reset, so tests count records before and after instead of
// expecting a fixed number.
void TestDevService::init()
{
    setPoints(100);
}

void TestDevService::captchaIsAPictureWithAnId()
{
    QString id;
    const QJsonObject reply = newCaptcha(&id);
    QCOMPARE(reply["path"].toString(), QString("/getcaptcha"));
    QCOMPARE(reply["errCode"].toInt(), 200);
    const QStringList pieces = reply["data"].toString().split(',');
    QCOMPARE(pieces.size(), 2);
    QImage picture;
    QVERIFY(picture.loadFromData(QByteArray::fromBase64(pieces[1].toLatin1())));
    QCOMPARE(picture.size(), QSize(221, 61)); // fills the login dialog's picture label
    QCOMPARE(m_service.captchaAnswer(id).size(), 4);
}

// A reload issues a new id and drops the answer of the old one. The empty text read for the old id
// shows that it can no longer be solved.
void TestDevService::reloadReplacesTheCaptcha()
{
    QString oldId;
    newCaptcha(&oldId);
    Reply reply = call("GET", "/auth/reloadcaptcha?captchaid=" + oldId.toLatin1());
    QCOMPARE(reply.json["path"].toString(), QString("/reloadcaptcha"));
    QCOMPARE(reply.json["errCode"].toInt(), 200);
    const QString newId = reply.json["data"].toString().section(',', 0, 0);
    QVERIFY(newId != oldId);
    QVERIFY(m_service.captchaAnswer(oldId).isEmpty());
    QCOMPARE(m_service.captchaAnswer(newId).size(), 4);

    // The admin read without an id names the captcha issued last.
    const QJsonObject latest = m_service.admin("GET", "/dev/captcha").toObject();
    QCOMPARE(latest["id"].toString(), newId);
    QCOMPARE(latest["answer"].toString(), m_service.captchaAnswer(newId));

    // Before any captcha the client reloads with an empty id.
    reply = call("GET", "/auth/reloadcaptcha?captchaid=");
    QCOMPARE(reply.json["errCode"].toInt(), 200);
    QCOMPARE(reply.json["data"].toString().split(',').size(), 2);
}

void TestDevService::sendVerifyCodeRefusals_data()
{
    // clang-format off
    QTest::addColumn<QString>("answer"); // null: the right answer
    // The captcha is judged by 402 and the password by 401. The row with the wrong password sends
    // the right captcha, so that it gets as far as the password.
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("errCode");
    QTest::newRow("right") << QString() << "demo1234" << 200;
    QTest::newRow("wrong captcha") << "QQQQ" << "demo1234" << 402;
    QTest::newRow("empty captcha") << "" << "demo1234" << 402;
    QTest::newRow("wrong password") << QString() << "demo12345" << 401;
    // clang-format on
}

void TestDevService::sendVerifyCodeRefusals()
{
    QFETCH(QString, answer);
    QFETCH(QString, password);
    QFETCH(int, errCode);
    const Reply reply = call("POST", "/auth/sendverifycode", sendVerifyCode(answer, password));
    QCOMPARE(reply.json["path"].toString(), QString("/sendverifycode"));
    QCOMPARE(reply.json["errCode"].toInt(), errCode);
    // Success carries a pending token of 32 upper-case hex digits; a refusal has to carry a text
    // to show the user.
    if (errCode == 200)
        QVERIFY(
            QRegularExpression("^[0-9A-F]{32}$").match(reply.json["data"].toString()).hasMatch());
    else
        QVERIFY(!reply.json["msg"].toString().isEmpty());
}

// The same body is sent twice. The first passes although the answer is in lower case, so case
// doesn't count; the second gets 402 because a captcha is used up by the request it let through.
void TestDevService::captchaAnswersOnce()
{
    QString id;
    newCaptcha(&id);
    const QString answer = m_service.captchaAnswer(id);
    const QByteArray body = "username=demo&password=" + md5Hex("demo1234") + "&captchaid=" + pct(id)
        + "&captchacode=" + pct(answer.toLower());
    QCOMPARE(call("POST", "/auth/sendverifycode", body).json["errCode"].toInt(), 200);
    QCOMPARE(call("POST", "/auth/sendverifycode", body).json["errCode"].toInt(), 402);
}

void TestDevService::smsLoginRetriesAfterAWrongCode()
{
    const Reply sent = call("POST", "/auth/sendverifycode", sendVerifyCode(QString()));
    const QByteArray token = sent.json["data"].toString().toLatin1();
    const QString code = m_service.lastSmsCode();
    QCOMPARE(code.size(), 6);
    // The code is also printed by the service, where a person trying the login by hand can read
    // it.
    QVERIFY(m_service.waitForOutput(code));
    QCOMPARE(m_service.admin("GET", "/dev/smscode?account=demo").toObject()["token"].toString(),
        QString::fromLatin1(token));

    // The code could happen to be 000000, so the wrong one is chosen to differ from it.
    const QByteArray wrongCode = code == "000000" ? "111111" : "000000";
    const QByteArray prefix = "token=" + pct(token) + "&code=";
    Reply reply = call("POST", "/auth/clientauth", prefix + wrongCode + "&machine=" + machine);
    QCOMPARE(reply.json["path"].toString(), QString("/clientauth"));
    QCOMPARE(reply.json["errCode"].toInt(), 403);
    QVERIFY(!reply.json["msg"].toString().isEmpty());
    // Still pending: refused by the other endpoints.
    const QByteArray info
        = "/getclientinfo?token=" + token + "&machine=" + machine + "&hash=" + md5Hex("x");
    // The pending token exists but isn't logged in yet, and the client routes answer 2 for it as
    // they do for an unknown one. After the right code the same request gives 0.
    QCOMPARE(call("GET", info).json["errCode"].toInt(), 2);

    // One wrong guess leaves the code usable, so the user can correct a typing mistake. How many
    // guesses are allowed is tested in smsCodeGuessesVoidThePendingToken().
    reply = call("POST", "/auth/clientauth", prefix + code.toLatin1() + "&machine=" + machine);
    QCOMPARE(reply.json["errCode"].toInt(), 200);
    QCOMPARE(call("GET", info).json["errCode"].toInt(), 0);
    // The code is spent.
    reply = call("POST", "/auth/clientauth", prefix + code.toLatin1() + "&machine=" + machine);
    QVERIFY(reply.json["errCode"].toInt() != 200);
}

// Crosses seven client routes with three bad sessions, 21 rows in all. An unknown and a pending
// token both give 2, and an active token on another machine gives 3.
void TestDevService::sessionChecks_data()
{
    // clang-format off
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("who"); // unknown, pending or other-machine
    QTest::addColumn<int>("errCode");
    const QStringList paths { "/getclientinfo", "/getclientqrcode", "/checkclientqrcode",
                              "/clientrecord", "/checkwithidcard", "/checkwithhandle",
                              "/updatecurrentphoto" };
    for (const QString &path : paths) {
        QTest::addRow("%s unknown token", qPrintable(path)) << path << "unknown" << 2;
        QTest::addRow("%s pending token", qPrintable(path)) << path << "pending" << 2;
        QTest::addRow("%s other machine", qPrintable(path)) << path << "other-machine" << 3;
    }
    // clang-format on
}

// Sends an otherwise complete request to the route with one thing wrong about its session, and
// checks that it is refused under the route's own path, with a message and without costing a
// point.
void TestDevService::sessionChecks()
{
    QFETCH(QString, path);
    QFETCH(QString, who);
    QFETCH(int, errCode);
    QByteArray token = m_token;
    QByteArray usedMachine = machine;
    // Has the length of a real token, so what is refused is the unknown value and not its form.
    if (who == "unknown")
        token = QByteArray(32, 'A');
    // Goes through the first login step only; without /auth/clientauth the token stays pending.
    if (who == "pending")
        token = call("POST", "/auth/sendverifycode", sendVerifyCode(QString()))
                    .json["data"]
                    .toString()
                    .toLatin1();
    // Keeps the active token and changes the machine alone, which separates code 3 from code 2.
    if (who == "other-machine")
        usedMachine = otherMachine;

    const int before = points();
    Reply reply;
    // The first three routes take their fields in the query of a GET, the others in the body of a
    // PUT. The bodies from verificationBody() name the usual machine, so it is replaced in the
    // finished text. The photo update gets the made-up checksum "0" and must still answer 2 or 3:
    // the session is judged before the checksum.
    const QByteArray common = "token=" + token + "&machine=" + usedMachine;
    if (path == "/getclientinfo")
        reply = call("GET", path.toLatin1() + '?' + common + "&hash=" + md5Hex("x"));
    else if (path == "/getclientqrcode")
        reply = call("GET", path.toLatin1() + '?' + common + "&typ=1");
    else if (path == "/checkclientqrcode")
        reply = call("GET", path.toLatin1() + '?' + common);
    else if (path == "/clientrecord")
        reply = call("PUT", path.toLatin1(),
            "&" + common + "&start=2020-01-01%2000%3A00%3A00&end=2030-01-01%2000%3A00%3A00");
    else
        reply = call("PUT", path.toLatin1(),
            verificationBody(path, token, "张三", validId, "0").replace(machine, usedMachine));
    QCOMPARE(reply.json["path"].toString(), path);
    QVERIFY(reply.json.contains("flag"));
    QCOMPARE(reply.json["errCode"].toInt(), errCode);
    QVERIFY(!reply.json["message"].toString().isEmpty());
    QCOMPARE(points(), before);
}

void TestDevService::clientInfoIsJsonText()
{
    const Reply reply = call("GET",
        "/getclientinfo?token=" + m_token + "&machine=" + machine + "&hash=" + md5Hex("program"));
    QCOMPARE(reply.json["path"].toString(), QString("/getclientinfo"));
    QVERIFY(reply.json["flag"].isDouble());
    QCOMPARE(reply.json["errCode"].toInt(), 0);
    // The data member is a string that holds a JSON document, so the account details appear only
    // after a second parse.
    const QJsonObject info = QJsonDocument::fromJson(reply.json["data"].toString().toUtf8())
                                 .object()["accountinfo"]
                                 .toObject();
    QCOMPARE(info["placeName"].toString(), QString("维斯卡网咖（演示店）"));
    QCOMPARE(info["curVersion"].toInt(), 10203);
}

// The text is one part, a comma, then the account name and another part joined by "-". With typ=1
// the service returns the current text as often as it is asked, with typ=2 it makes a new one that
// typ=1 then returns, and it refuses typ=3 with code 1.
void TestDevService::qrTextHasTheClientsShape()
{
    const QByteArray query = "/getclientqrcode?token=" + m_token + "&typ=";
    const QString first = call("GET", query + "1&machine=" + machine).json["data"].toString();
    const QStringList parts = first.split(',');
    QCOMPARE(parts.size(), 2);
    const QStringList tail = parts[1].split('-');
    QCOMPARE(tail.size(), 2);
    QCOMPARE(tail[0], QString("demo"));

    QCOMPARE(call("GET", query + "1&machine=" + machine).json["data"].toString(), first);
    const Reply renewed = call("GET", query + "2&machine=" + machine);
    QCOMPARE(renewed.json["path"].toString(), QString("/getclientqrcode"));
    QVERIFY(renewed.json["data"].toString() != first);
    QCOMPARE(call("GET", query + "1&machine=" + machine).json["data"].toString(),
        renewed.json["data"].toString());
    QCOMPARE(call("GET", query + "3&machine=" + machine).json["errCode"].toInt(), 1);
}

// 57 is set so that the reply can't be right by showing the 100 of init(). Flag 1 means that no
// customer was waiting.
void TestDevService::checkReportsPoints()
{
    setPoints(57);
    const Reply reply = call("GET", "/checkclientqrcode?token=" + m_token + "&machine=" + machine);
    QCOMPARE(reply.json["path"].toString(), QString("/checkclientqrcode"));
    QCOMPARE(reply.json["errCode"].toInt(), 0);
    QCOMPARE(reply.json["flag"].toInt(), 1);
    QCOMPARE(reply.json["money"].toInt(), 57);
}

// Queues two customers and polls three times. They arrive in the order they were queued, with flag
// 2 and a checksum of their own each, and the third poll is back to flag 1.
void TestDevService::qrCustomersAreDeliveredOnce()
{
    const QByteArray ownPhoto = photoBase64(Qt::yellow);
    QVERIFY(m_service
                .admin("POST", "/dev/qrcustomer",
                    "name=" + pct("李四") + "&idcard=" + validId.toLatin1())
                .toObject()["ok"]
                .toBool());
    QVERIFY(m_service
                .admin("POST", "/dev/qrcustomer",
                    "name=" + pct("王五") + "&idcard=" + validIdX.toLatin1()
                        + "&photo=" + pct(ownPhoto))
                .toObject()["ok"]
                .toBool());

    const QByteArray check = "/checkclientqrcode?token=" + m_token + "&machine=" + machine;
    const QStringList expectedNames { "李四", "王五" };
    const QStringList expectedIds { validId, validIdX };
    QStringList checksums;
    for (int i = 0; i < 2; ++i) {
        const QJsonObject reply = call("GET", check).json;
        QCOMPARE(reply["flag"].toInt(), 2);
        QCOMPARE(reply["name"].toString(), expectedNames[i]);
        QCOMPARE(reply["idcard"].toString(), expectedIds[i]);
        const QString photo = reply["photo"].toString();
        // The photo comes in lines of at most 76 characters divided by CR LF, unlike the unbroken
        // Base64 the test sent. Qt's decoder skips the breaks when the picture is loaded below.
        QVERIFY(photo.contains("\r\n"));
        for (const QString &line : photo.split("\r\n"))
            QVERIFY(line.size() <= 76);
        QImage picture;
        QVERIFY(picture.loadFromData(QByteArray::fromBase64(photo.toLatin1())));
        // Only the second customer was given a photo. With the breaks removed it must equal what
        // was sent, so the picture is passed on and not encoded anew.
        if (i == 1)
            QCOMPARE(QString(photo).remove("\r\n").toLatin1(), ownPhoto);
        QVERIFY(!reply["checksum"].toString().isEmpty());
        checksums << reply["checksum"].toString();
    }
    QVERIFY(checksums[0] != checksums[1]);
    QCOMPARE(call("GET", check).json["flag"].toInt(), 1);
}

// Sends one request three times to follow a checksum through its life: refused with 6 while the
// customer is still queued, accepted once the poll has delivered the customer, and refused with 6
// again after its use.
void TestDevService::photoUpdateNeedsADeliveredChecksum()
{
    const QString checksum = m_service
                                 .admin("POST", "/dev/qrcustomer",
                                     "name=" + pct("赵六") + "&idcard=" + validId.toLatin1())
                                 .toObject()["checksum"]
                                 .toString();
    const auto update = [&] {
        return call("PUT", "/updatecurrentphoto",
            verificationBody("/updatecurrentphoto", m_token, {}, {}, checksum))
            .json;
    };
    QCOMPARE(update()["errCode"].toInt(), 6); // queued, not yet delivered
    QCOMPARE(call("GET", "/checkclientqrcode?token=" + m_token + "&machine=" + machine)
                 .json["flag"]
                 .toInt(),
        2);

    const QJsonObject passed = update();
    QCOMPARE(passed["path"].toString(), QString("/updatecurrentphoto"));
    QCOMPARE(passed["errCode"].toInt(), 0);
    QCOMPARE(passed["data"].toString(), QString("X0XX"));
    const QJsonArray list = records(
        QDateTime::currentDateTime().addSecs(-5), QDateTime::currentDateTime().addSecs(5));
    // The update itself names no person. The id in the record can only have come from the customer
    // behind the checksum.
    QCOMPARE(list.last().toObject()["PersonId"].toString(), validId);
    QCOMPARE(update()["errCode"].toInt(), 6); // used up
}

// One row for each kind of answer: a plain reply, a refusal, the record list with JSON inside its
// text, and an admin document that is an array at the top.
void TestDevService::repliesAreJsonOfTheirLength_data()
{
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray list = "&token=" + pct(m_token)
        + "&start=" + pct(now.addDays(-1).toString(format))
        + "&end=" + pct(now.addDays(1).toString(format)) + "&machine=" + machine;
    // clang-format off
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("envelope") << QByteArray("GET")
        << "/checkclientqrcode?token=" + m_token + "&machine=" + machine << QByteArray();
    QTest::newRow("refusal") << QByteArray("GET")
        << "/checkclientqrcode?token=unknown&machine=" + machine << QByteArray();
    QTest::newRow("record list") << QByteArray("PUT") << QByteArray("/clientrecord") << list;
    QTest::newRow("admin document") << QByteArray("GET") << QByteArray("/dev/requests")
                                    << QByteArray();
    // clang-format on
}

void TestDevService::repliesAreJsonOfTheirLength()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    const Reply reply = raw(method, target, body);
    // An array leaves reply.json empty, so its opening bracket is accepted in place of an object.
    QVERIFY2(!reply.json.isEmpty() || reply.body.startsWith('['), reply.body.left(200));
    const QByteArray headers = reply.headers.toLower();
    // The names are compared in lower case, and the line break in front ties the match to the
    // start of a header line. The count makes sure the type isn't sent twice.
    QCOMPARE(headers.count("\r\ncontent-type:"), 1);
    QVERIFY2(
        headers.contains("\r\ncontent-type: application/json; charset=utf-8\r\n"), reply.headers);
    // raw() reads until the connection closes, so the body size is what really arrived and can be
    // held against the length the service declared.
    QVERIFY2(
        headers.contains("\r\ncontent-length: " + QByteArray::number(reply.body.size()) + "\r\n"),
        reply.headers);
}

// In the first place of the result, X means that no card photo was compared. The second is 0 for a
// pass and 1 for a fail. Names that contain 不通过 fail by themselves, and a forced verdict wins over
// the name in either direction.
void TestDevService::verificationsDeductAndRecord_data()
{
    // clang-format off
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("force"); // empty, pass or fail
    QTest::addColumn<QString>("data");
    QTest::newRow("card passes") << "/checkwithidcard" << "张三" << "" << "00XX";
    QTest::newRow("manual passes") << "/checkwithhandle" << "张三" << "" << "X0XX";
    QTest::newRow("card, failing name") << "/checkwithidcard" << "张不通过" << "" << "01XX";
    QTest::newRow("manual, failing name") << "/checkwithhandle" << "李不通过" << "" << "X1XX";
    QTest::newRow("forced fail") << "/checkwithidcard" << "张三" << "fail" << "01XX";
    QTest::newRow("forced pass beats the name") << "/checkwithhandle" << "张不通过" << "pass" << "X0XX";
    // clang-format on
}

void TestDevService::verificationsDeductAndRecord()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, force);
    QFETCH(QString, data);
    // The verdict is set before the records are counted. It has to outlast that request and apply
    // to the verification that follows.
    if (!force.isEmpty())
        QVERIFY(m_service.admin("POST", "/dev/force", "verdict=" + force.toLatin1())
                    .toObject()["ok"]
                    .toBool());
    const QDateTime from = QDateTime::currentDateTime().addSecs(-1);
    const int recordsBefore = records(from, from.addSecs(3600)).size();

    const Reply reply
        = call("PUT", path.toLatin1(), verificationBody(path, m_token, name, validIdX));
    QCOMPARE(reply.json["path"].toString(), path);
    QVERIFY(reply.json["flag"].isDouble());
    QCOMPARE(reply.json["errCode"].toInt(), 0);
    QCOMPARE(reply.json["data"].toString(), data);
    // The failing rows expect 99 as well: a verification costs its point whether the person passes
    // or not.
    QCOMPARE(points(), 99);

    const QJsonArray list = records(from, from.addSecs(3600));
    // Earlier rows may have written records within the same second, so the test looks for one more
    // than before and reads the last of the list.
    QCOMPARE(list.size(), recordsBefore + 1);
    const QJsonObject record = list.last().toObject();
    QCOMPARE(record["PersonId"].toString(), validIdX);
    QCOMPARE(record["ActualCost"].toInt(), 1);
    QCOMPARE(record["Balance"].toInt(), 99);
    // Create has a "T" between date and time, while the range in the request is written with a
    // space.
    QVERIFY(QDateTime::fromString(record["Create"].toString(), "yyyy-MM-ddThh:mm:ss").isValid());
}

void TestDevService::recordsFollowTheTimeRange()
{
    QCOMPARE(call("PUT", "/checkwithhandle",
                 verificationBody("/checkwithhandle", m_token, "张三", validId))
                 .json["errCode"]
                 .toInt(),
        0);
    const QDateTime now = QDateTime::currentDateTime();
    const QJsonArray recent = records(now.addSecs(-2), now.addSecs(2));
    QVERIFY(!recent.isEmpty());
    // Both ends are inclusive.
    const QDateTime created = QDateTime::fromString(
        recent.last().toObject()["Create"].toString(), "yyyy-MM-ddThh:mm:ss");
    // The range runs from the record's own second to that same second. It would come back empty if
    // either end were exclusive.
    QCOMPARE(records(created, created).last().toObject(), recent.last().toObject());
    QVERIFY(records(now.addDays(-2), now.addDays(-1)).isEmpty());

    const Reply reply = call("PUT", "/clientrecord",
        "&token=" + m_token + "&start=yesterday&end=today&machine=" + machine);
    // A time that can't be read is a bad parameter, code 1, and not an empty list.
    QCOMPARE(reply.json["errCode"].toInt(), 1);
}

void TestDevService::realSizePhotosAreAccepted()
{
    const QByteArray photo = pct(largePhotoBase64());
    // Guards the test itself: if the noise compressed better than expected, the request would no
    // longer be of the size it is meant to try.
    QVERIFY(photo.size() > 150 * 1024);
    const QByteArray body = "&name=" + pct("张三") + "&id=" + validId.toLatin1() + "&zp1=" + photo
        + "&zp2=" + photo + "&token=" + m_token + "&machine=" + machine;
    const Reply reply = call("PUT", "/checkwithidcard", body);
    QCOMPARE(reply.json["errCode"].toInt(), 0);
    QCOMPARE(reply.json["data"].toString(), QString("00XX"));
}

// What the client sends on its edges is judged, not refused: an empty zp1 is "no card photo"
// (compared as none, "X" first), a one-character name is a name.
void TestDevService::edgeInputsAreJudged_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("path");
    // A null card photo still sends an empty zp1 on the card route. Leaving the field out
    // altogether is a different case, refused with 1 in badInput().
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("cardPhoto"); // zp1 for the card path
    QTest::addColumn<QString>("data");
    QTest::newRow("card without a photo") << QByteArray("/checkwithidcard") << "张三" << QByteArray() << "X0XX";
    QTest::newRow("card without a photo, failing name") << QByteArray("/checkwithidcard") << "张不通过"
        << QByteArray() << "X1XX";
    QTest::newRow("one-character name, card") << QByteArray("/checkwithidcard") << "张" << photoBase64()
        << "00XX";
    QTest::newRow("one-character name, manual") << QByteArray("/checkwithhandle") << "张" << QByteArray()
        << "X0XX";
    // clang-format on
}

void TestDevService::edgeInputsAreJudged()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, name);
    QFETCH(QByteArray, cardPhoto);
    // The manual route gets no zp1 field at all, so its row leaves the column unused.
    const QByteArray card = path == "/checkwithidcard" ? "&zp1=" + pct(cardPhoto) : QByteArray();
    const Reply reply = call("PUT", path,
        "&name=" + pct(name) + "&id=" + validId.toLatin1() + card + "&zp2=" + pct(photoBase64())
            + "&token=" + m_token + "&machine=" + machine);
    QCOMPARE(reply.json["errCode"].toInt(), 0);
    QTEST(reply.json["data"].toString(), "data");
    QCOMPARE(points(), 99);
}

// With no points left the answer is 4, the count stays at 0 instead of going below it, and no
// record is written.
void TestDevService::exhaustedPointsRefuseWithoutDeduction()
{
    setPoints(0);
    const QDateTime from = QDateTime::currentDateTime().addSecs(-1);
    const int recordsBefore = records(from, from.addSecs(3600)).size();
    const Reply reply = call(
        "PUT", "/checkwithhandle", verificationBody("/checkwithhandle", m_token, "张三", validId));
    QCOMPARE(reply.json["errCode"].toInt(), 4);
    QVERIFY(!reply.json["message"].toString().isEmpty());
    QCOMPARE(points(), 0);
    QCOMPARE(records(from, from.addSecs(3600)).size(), recordsBefore);
}

// The error set through /dev/force comes back with its code and message and costs nothing. Sending
// the same body again succeeds and takes one point, which shows that the setting was used up.
void TestDevService::forcedErrorAppliesToTheNextRequestOnly()
{
    QVERIFY(m_service.admin("POST", "/dev/force", "errcode=77&message=" + pct("系统维护中"))
                .toObject()["ok"]
                .toBool());
    const QByteArray body = verificationBody("/checkwithhandle", m_token, "张三", validId);
    Reply reply = call("PUT", "/checkwithhandle", body);
    QCOMPARE(reply.json["errCode"].toInt(), 77);
    QCOMPARE(reply.json["message"].toString(), QString("系统维护中"));
    QCOMPARE(points(), 100);
    reply = call("PUT", "/checkwithhandle", body);
    QCOMPARE(reply.json["errCode"].toInt(), 0);
    QCOMPARE(points(), 99);
}

// The stall switch models a lost reply: the work is done and recorded at once, only the answer
// waits.
void TestDevService::stallHoldsTheAnswerAfterTheCharge()
{
    // A stall of 601 seconds is beyond what the service takes and comes back as an error.
    QCOMPARE(
        m_service.admin("POST", "/dev/stall", "seconds=601").toObject()["error"].isString(), true);
    QVERIFY(m_service.admin("POST", "/dev/stall", "seconds=3").toObject()["ok"].toBool());
    const QDateTime from = QDateTime::currentDateTime().addSecs(-1);
    const int recordsBefore = records(from, from.addSecs(3600)).size();
    QNetworkRequest request(QUrl(QString::fromUtf8(m_service.baseUrl() + "/checkwithhandle")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply *held
        = m_network.put(request, verificationBody("/checkwithhandle", m_token, "张三", validId));
    // The record must show up within 2 seconds, less than the 3 of the stall, so it is seen while
    // the answer is still held back.
    QTRY_COMPARE_WITH_TIMEOUT(records(from, from.addSecs(3600)).size(), recordsBefore + 1, 2000);
    QCOMPARE(points(), 99);
    QVERIFY(!held->isFinished()); // recorded, still not answered
    // Switched off again so that later tests aren't delayed. The held reply then gets its 10
    // seconds to arrive.
    QVERIFY(m_service.admin("POST", "/dev/stall", "seconds=0").toObject()["ok"].toBool());
    QTRY_VERIFY_WITH_TIMEOUT(held->isFinished(), 10000);
    QCOMPARE(QJsonDocument::fromJson(held->readAll()).object()["data"].toString(), QString("X0XX"));
    held->deleteLater();
}

// Sends 24 verifications without waiting in between; Qt has up to six under way to one host at a
// time. Each reply states the balance after its own charge, so 24 different balances, from 99 down
// to 76, mean that no two charges read the same starting value.
void TestDevService::concurrentVerificationsEachCostOnePoint()
{
    const int count = 24;
    const QByteArray body = verificationBody("/checkwithidcard", m_token, "张三", validId);
    QNetworkRequest request(QUrl(QString::fromUtf8(m_service.baseUrl() + "/checkwithidcard")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QList<QNetworkReply *> replies;
    for (int i = 0; i < count; ++i)
        replies << m_network.put(request, body);
    QSet<int> balances;
    for (QNetworkReply *reply : replies) {
        if (!reply->isFinished())
            QSignalSpy(reply, &QNetworkReply::finished).wait(20000);
        const QJsonObject json = QJsonDocument::fromJson(reply->readAll()).object();
        // The default of -1 matters, since a missing errCode would otherwise read as 0 and pass
        // for success.
        QCOMPARE(json["errCode"].toInt(-1), 0);
        balances << json["money"].toInt();
        reply->deleteLater();
    }
    QCOMPARE(balances.size(), count);
    QCOMPARE(points(), 100 - count);
}

void TestDevService::lockedDatabaseFailsWritesWhole_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    // The login routes report the failed write as 500 and the client routes as 9; the HTTP status
    // is 500 for both.
    QTest::addColumn<int>("errCode");
    QTest::addColumn<int>("flagAfter"); // of the same request once the lock is gone
    QTest::addColumn<int>("pointsAfter");
    const QByteArray session = "token=" + m_token + "&machine=" + machine;
    QTest::newRow("captcha") << QByteArray("GET") << QByteArray("/auth/getcaptcha") << QByteArray()
                             << 500 << 0 << 100;
    // The captcha it checks stays unused, so the retry passes.
    QTest::newRow("sms code") << QByteArray("POST") << QByteArray("/auth/sendverifycode")
                              << sendVerifyCode(QString()) << 500 << 0 << 100;
    QTest::newRow("new qr code") << QByteArray("GET") << "/getclientqrcode?typ=2&" + session
                                 << QByteArray() << 9 << 0 << 100;
    // Ends at 99 after two requests: the refused one must have left the points alone, and the
    // retry charges once.
    QTest::newRow("verification") << QByteArray("PUT") << QByteArray("/checkwithhandle")
        << verificationBody("/checkwithhandle", m_token, "张三", validId) << 9 << 0 << 99;
    // Flag 2 on the retry shows that the customer was not lost when the delivery couldn't be
    // written down.
    QTest::newRow("customer delivery") << QByteArray("GET") << "/checkclientqrcode?" + session
                                       << QByteArray() << 9 << 2 << 100;
    // clang-format on
}

// Sends a request while the database is locked and sends the same one after the lock is gone. The
// first must fail and leave nothing half done, so that the second succeeds as if it were the
// first.
void TestDevService::lockedDatabaseFailsWritesWhole()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(int, errCode);
    QFETCH(int, flagAfter);
    QFETCH(int, pointsAfter);
    // Flag 2 marks the delivery row, the one that needs a customer in the queue. The retry hands
    // that customer out, so the points() call at the end finds the queue empty.
    if (flagAfter == 2) {
        QVERIFY(m_service
                    .admin("POST", "/dev/qrcustomer",
                        "name=" + pct("钱七") + "&idcard=" + validId.toLatin1())
                    .toObject()["ok"]
                    .toBool());
    }
    Reply refused;
    {
        // Another process in the middle of a write.
        QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
        holder.setDatabaseName(m_service.databasePath());
        QVERIFY(holder.open());
        QSqlQuery lock(holder);
        // Takes SQLite's write lock at once without changing anything. The service can't write
        // until the ROLLBACK, and its refusal has to arrive within the 10 seconds that call()
        // waits.
        QVERIFY(lock.exec("BEGIN IMMEDIATE"));
        refused = call(method, target, body);
        QVERIFY(lock.exec("ROLLBACK"));
    }
    // Comes after the block because the connection and its query must be gone before the name is
    // removed.
    QSqlDatabase::removeDatabase("holder");
    QCOMPARE(refused.status, 500);
    QCOMPARE(refused.json["errCode"].toInt(), errCode);

    const Reply retried = call(method, target, body);
    QCOMPARE(retried.status, 200);
    // Success is 200 on the login routes and 0 on the others, so the refusal's code tells which
    // one to expect.
    QCOMPARE(retried.json["errCode"].toInt(), errCode == 500 ? 200 : 0);
    QCOMPARE(retried.json["flag"].toInt(), flagAfter);
    QCOMPARE(points(), pointsAfter);
}

void TestDevService::changeByAnotherProgramIsSeen()
{
    // Makes the service read the account first. Without this the change could be seen simply
    // because nothing had been read before it.
    QCOMPARE(points(), 100);
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        other.setDatabaseName(m_service.databasePath());
        QVERIFY(other.open());
        QSqlQuery update(other);
        // Goes to the file directly, past the service, which gets no notice of the change.
        QVERIFY(update.exec("UPDATE accounts SET points = 42 WHERE name = 'demo'"));
    }
    QSqlDatabase::removeDatabase("other");
    // Past the second for which the service may answer from what it read before.
    QTest::qWait(1500);
    QCOMPARE(points(), 42);
}

// The codes fall into groups: 1 for parameters that are missing, unknown, repeated or badly
// encoded, 400 for the same on the login routes, 5 for fields that are well formed but hold an
// unacceptable value, and 7 for a path or method that doesn't exist.
void TestDevService::badInput_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("errCode");
    const QByteArray session = "&token=" + m_token + "&machine=" + machine;
    const QByteArray photo = pct(photoBase64());
    // Has everything the manual route needs except the id, so that a row can add its own id and be
    // wrong in that one place.
    const QByteArray manual = "&name=" + pct("张三") + "&zp2=" + photo + session;

    QTest::newRow("query: bad percent") << QByteArray("GET")
        << "/checkclientqrcode?token=%zz&machine=" + machine << QByteArray() << 1;
    QTest::newRow("query: cut percent") << QByteArray("GET")
        << "/checkclientqrcode?token=" + m_token + "&machine=%4" << QByteArray() << 1;
    QTest::newRow("query: unknown name") << QByteArray("GET")
        << "/checkclientqrcode?token=" + m_token + "&machine=" + machine + "&x=1" << QByteArray() << 1;
    QTest::newRow("query: missing") << QByteArray("GET") << QByteArray("/checkclientqrcode")
                                    << QByteArray() << 1;
    QTest::newRow("login query: extra name") << QByteArray("GET")
        << QByteArray("/auth/getcaptcha?x=1") << QByteArray() << 400;
    QTest::newRow("login body: bad percent") << QByteArray("POST") << QByteArray("/auth/clientauth")
        << QByteArray("token=%G1&code=1&machine=" + machine) << 400;
    QTest::newRow("body: duplicate name") << QByteArray("PUT") << QByteArray("/checkwithhandle")
        << "&id=" + validId.toLatin1() + "&id=" + validId.toLatin1() + manual << 1;
    QTest::newRow("body: not UTF-8") << QByteArray("PUT") << QByteArray("/checkwithhandle")
        << "&name=%FF%FE&id=" + validId.toLatin1() + "&zp2=" + photo + session << 1;
    // Here zp1 is absent, which is an error; the same field sent empty is taken as having no card
    // photo.
    QTest::newRow("missing zp1") << QByteArray("PUT") << QByteArray("/checkwithidcard")
        << "&id=" + validId.toLatin1() + manual << 1;
    // The first 17 digits are those of validId, whose check character is 7, so the 0 is wrong.
    QTest::newRow("wrong check character") << QByteArray("PUT") << QByteArray("/checkwithhandle")
        << "&id=123456789012345670" + manual << 5;
    // The same number as validIdX but for the small x, so the letter's case does count.
    QTest::newRow("lower-case x") << QByteArray("PUT") << QByteArray("/checkwithhandle")
        << "&id=00000000000000001x" + manual << 5;
    QTest::newRow("17 characters") << QByteArray("PUT") << QByteArray("/checkwithhandle")
        << "&id=12345678901234567" + manual << 5;
    // The text is proper Base64 and decodes without trouble; what it holds is no image.
    QTest::newRow("photo not a picture") << QByteArray("PUT") << QByteArray("/checkwithhandle")
        << "&name=" + pct("张三") + "&id=" + validId.toLatin1() + "&zp2="
            + pct(QByteArray("just some text").toBase64()) + session << 5;
    // Each %21 is a valid escape for "!", so the body parses and the refusal comes from the Base64
    // decoder, with 5 and not 1.
    QTest::newRow("photo not Base64") << QByteArray("PUT") << QByteArray("/checkwithhandle")
        << "&name=" + pct("张三") + "&id=" + validId.toLatin1() + "&zp2=%21%21%21%21" + session << 5;
    // 4097 pixels wide but 8 high, so the file stays small. What is refused is the size of the
    // picture, not that of the request.
    QTest::newRow("photo over the size bound") << QByteArray("PUT") << QByteArray("/checkwithhandle")
        << "&name=" + pct("张三") + "&id=" + validId.toLatin1() + "&zp2="
            + pct(photoBase64(Qt::gray, QSize(4097, 8), "PNG")) + session << 5;
    // The same sum as validId, but with a full-width first digit.
    QTest::newRow("full-width digit") << QByteArray("PUT") << QByteArray("/checkwithhandle")
        << "&id=" + pct(QStringLiteral("\uFF11") + validId.mid(1)) + manual << 5;
    // Two characters long, yet nothing of it can be seen.
    QTest::newRow("zero-width name") << QByteArray("PUT") << QByteArray("/checkwithhandle")
        << "&name=" + pct(QStringLiteral("\u200B\u200B")) + "&id=" + validId.toLatin1() + "&zp2="
            + photo + session << 5;
    // The character turns the direction of the text after it, so the name would be displayed
    // differently from how it is stored.
    QTest::newRow("direction override in the name") << QByteArray("PUT")
        << QByteArray("/checkwithhandle") << "&name=" + pct(QStringLiteral("张\u202E三")) + "&id="
            + validId.toLatin1() + "&zp2=" + photo + session << 5;
    QTest::newRow("card photo not a picture") << QByteArray("PUT") << QByteArray("/checkwithidcard")
        << "&name=" + pct("张三") + "&id=" + validId.toLatin1() + "&zp1=" + pct(QByteArray("text").toBase64())
            + "&zp2=" + photo + session << 5;
    QTest::newRow("unknown path") << QByteArray("GET") << QByteArray("/nowhere") << QByteArray() << 7;
    QTest::newRow("wrong method") << QByteArray("GET") << QByteArray("/checkwithhandle")
                                  << QByteArray() << 7;
    // clang-format on
}

// Uses raw() because some targets hold percent signs that QUrl would mend on the way.
void TestDevService::badInput()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(int, errCode);
    const Reply reply = raw(method, target, body);
    QVERIFY2(!reply.json.isEmpty(), reply.body.constData());
    QCOMPARE(reply.json["errCode"].toInt(), errCode);
    // The reply names the path without its query and without the /auth in front:
    // /auth/getcaptcha?x=1 comes back as /getcaptcha.
    QCOMPARE(reply.json["path"].toString(),
        QString::fromLatin1(target).section('?', 0, 0).remove(QRegularExpression("^/auth")));
    QVERIFY(reply.json.contains("flag"));
    QCOMPARE(points(), 100);
}

void TestDevService::multipartBodyIsMalformed_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    // The three families of routes each put the reason under a name of their own, and a client
    // reads only the one it knows.
    QTest::addColumn<QString>("errorMember"); // where the refusal says why
    QTest::newRow("verification") << QByteArray("PUT") << QByteArray("/checkwithhandle") << "message";
    QTest::newRow("login") << QByteArray("POST") << QByteArray("/auth/clientauth") << "msg";
    QTest::newRow("admin") << QByteArray("POST") << QByteArray("/dev/points") << "error";
    // clang-format on
}

void TestDevService::multipartBodyIsMalformed()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QString, errorMember);
    // A correct multipart body with a single field. It is refused for its type alone, since the
    // routes take URL-encoded forms.
    const QByteArray body = "--b\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\n"
                            "x\r\n--b--\r\n";
    const Reply reply
        = raw(method, target, body, "Content-Type: multipart/form-data; boundary=b\r\n");
    QCOMPARE(reply.status, 400);
    QVERIFY2(reply.json.contains(errorMember), reply.body.constData());
    // The admin refusal is checked for its error text only; the other two also carry the code for
    // a bad request of their family.
    if (errorMember != "error")
        QCOMPARE(reply.json["errCode"].toInt(), target.startsWith("/auth/") ? 400 : 1);
    QCOMPARE(points(), 100);
}

void TestDevService::oversizedBodyIsRefused()
{
    // 9 MB is over the limit for a body. The reply must still be JSON that names the path, with
    // code 8 on this route.
    const QByteArray body = "&name=" + QByteArray(9 * 1024 * 1024, 'a');
    const Reply reply = raw("PUT", "/checkwithhandle", body);
    QCOMPARE(reply.status, 413);
    QCOMPARE(reply.json["errCode"].toInt(), 8);
    QCOMPARE(reply.json["path"].toString(), QString("/checkwithhandle"));
    QCOMPARE(points(), 100); // and still serving
}

void TestDevService::chunkedBodyStopsAtTheLimit()
{
    // 9 MB in chunks of 64 KB, to a route that needs no login.
    const QByteArray piece(64 * 1024, 'a');
    QByteArray body;
    // 144 chunks of 64 KB make 9 MB. Each chunk starts with its size in hex, here 10000, and the
    // chunk of size 0 ends the body.
    for (int i = 0; i < 144; ++i)
        body += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    body += "0\r\n\r\n";
    // With no Content-Length the service can't tell the size from the headers and has to notice
    // the limit while it reads. The login routes use 413 as the code too.
    const Reply reply = raw("POST", "/auth/sendverifycode", body, "Transfer-Encoding: chunked\r\n");
    QCOMPARE(reply.status, 413);
    QCOMPARE(reply.json["errCode"].toInt(), 413);
    QCOMPARE(points(), 100); // and still serving
}

void TestDevService::smsCodeGuessesVoidThePendingToken()
{
    const Reply sent = call("POST", "/auth/sendverifycode", sendVerifyCode(QString()));
    const QByteArray prefix
        = "token=" + pct(sent.json["data"].toString()) + "&machine=" + machine + "&code=";
    const QByteArray code = m_service.lastSmsCode().toLatin1();
    const QByteArray wrongCode = code == "000000" ? "111111" : "000000";
    // The third wrong guess gets 404 instead of 403, which is the sign that the token is gone.
    // After that even the right code gets 404.
    for (int errCode : { 403, 403, 404 })
        QCOMPARE(
            call("POST", "/auth/clientauth", prefix + wrongCode).json["errCode"].toInt(), errCode);
    QCOMPARE(call("POST", "/auth/clientauth", prefix + code).json["errCode"].toInt(), 404);
}

// An admin route answers only when Host names the service by its address or as localhost, in any
// case of letters, together with its port. A form that states an Origin must also come from the
// service's own page; one that states none is accepted. The client routes don't look at the host.
void TestDevService::adminGate_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<int>("status");
    const QByteArray port = hostAndPort().mid(hostAndPort().lastIndexOf(':') + 1);
    const QByteArray own = "Host: " + hostAndPort() + "\r\n";
    QTest::newRow("own host") << QByteArray("GET") << QByteArray("/dev/requests") << own << 200;
    QTest::newRow("localhost") << QByteArray("GET") << QByteArray("/dev/requests")
                               << "Host: LOCALHOST:" + port + "\r\n" << 200;
    QTest::newRow("foreign name") << QByteArray("GET") << QByteArray("/dev/smscode?account=demo")
                                  << "Host: veskar.example:" + port + "\r\n" << 403;
    QTest::newRow("other port") << QByteArray("GET") << QByteArray("/dev/requests")
                                << QByteArray("Host: 127.0.0.1:1\r\n") << 403;
    QTest::newRow("no port") << QByteArray("GET") << QByteArray("/dev/requests")
                             << QByteArray("Host: 127.0.0.1\r\n") << 403;
    QTest::newRow("client routes take any host") << QByteArray("GET") << QByteArray("/auth/getcaptcha")
                                                 << QByteArray("Host: veskar.example\r\n") << 200;
    QTest::newRow("form from its own page") << QByteArray("POST") << QByteArray("/dev/points")
        << own + "Origin: http://" + hostAndPort() + "\r\n" << 200;
    QTest::newRow("form without origin") << QByteArray("POST") << QByteArray("/dev/points") << own << 200;
    QTest::newRow("form from another site") << QByteArray("POST") << QByteArray("/dev/points")
        << own + "Origin: http://veskar.example\r\n" << 403;
    QTest::newRow("form from an opaque origin") << QByteArray("POST") << QByteArray("/dev/points")
        << own + "Origin: null\r\n" << 403;
    // clang-format on
}

void TestDevService::adminGate()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, headers);
    QFETCH(int, status);
    // Allowed forms set what init() set; a refused one would have set 5.
    const QByteArray body = method == "POST"
        ? QByteArray(status == 200 ? "account=demo&points=100" : "account=demo&points=5")
        : QByteArray();
    QCOMPARE(raw(method, target, body, headers).status, status);
    QCOMPARE(points(), 100);
}

void TestDevService::slowClientsLeaveWorkersForOthers()
{
    const QUrl base(QString::fromUtf8(m_service.baseUrl()));
    // More of them than a pool of 128 threads held. Each sends a header line every second,
    // well within any wait for the next byte, and never ends its request.
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int i = 0; i < 160; ++i) {
        // The write is made before the connection is up. Qt keeps the bytes and sends them once
        // connected, as soon as the event loop runs.
        slow.push_back(std::make_unique<QTcpSocket>());
        slow.back()->connectToHost(base.host(), quint16(base.port()));
        slow.back()->write("GET /auth/getcaptcha HTTP/1.1\r\nHost: " + hostAndPort() + "\r\n");
    }
    QTimer drip;
    connect(&drip, &QTimer::timeout, this, [&] {
        for (const auto &socket : slow)
            socket->write("X-Slow: 1\r\n");
    });
    drip.start(1000);
    // Long enough for the connections to be made and for the first extra header line to go out, so
    // the service is holding them all when the ordinary request arrives.
    QTest::qWait(1500);
    // A manager of its own, so none of this test's keep-alive connections is reused; its wait
    // runs the event loop, so the slow clients go on sending.
    QNetworkAccessManager fresh;
    fresh.setProxy(QNetworkProxy::NoProxy);
    QNetworkReply *reply = fresh.get(QNetworkRequest(QUrl(QString::fromUtf8(
        m_service.baseUrl() + "/checkclientqrcode?token=" + m_token + "&machine=" + machine))));
    QSignalSpy(reply, &QNetworkReply::finished).wait(10000);
    QVERIFY(reply->isFinished());
    QCOMPARE(QJsonDocument::fromJson(reply->readAll()).object()["errCode"].toInt(-1), 0);
    reply->deleteLater();
}

void TestDevService::tricklingHeadersMeetADeadline()
{
    // One byte a second never lets a wait for the next byte lapse; the header block as a
    // whole still has a deadline (5 s).
    const QUrl base(QString::fromUtf8(m_service.baseUrl()));
    QTcpSocket socket;
    socket.connectToHost(base.host(), quint16(base.port()));
    QVERIFY(socket.waitForConnected(5000));
    // 139 bytes, so at one byte a second the request would take over two minutes. The test waits
    // 15 seconds, and the closing must come from the service.
    const QByteArray request = "GET /auth/getcaptcha HTTP/1.1\r\nX-Slow: " + QByteArray(100, 'x');
    int sent = 0;
    QTimer drip;
    connect(&drip, &QTimer::timeout, this, [&] {
        if (sent < request.size())
            socket.write(request.mid(sent++, 1));
    });
    drip.start(1000);
    QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 15000);
    // Together with the empty read below, this shows that the service closed the connection midway
    // and sent no reply to the unfinished request.
    QVERIFY(sent < request.size());
    QVERIFY(socket.readAll().isEmpty());
}

void TestDevService::pipelinedAndChunkedRequestsAreFramed()
{
    // Three requests in one write: a chunked body, a request with a body of declared length
    // and a GET; each is answered, in order, on the one connection.
    const QUrl base(QString::fromUtf8(m_service.baseUrl()));
    QTcpSocket socket;
    socket.connectToHost(base.host(), quint16(base.port()));
    QVERIFY(socket.waitForConnected(5000));
    const QByteArray host = "Host: " + hostAndPort() + "\r\n";
    const QByteArray form = "Content-Type: application/x-www-form-urlencoded\r\n";
    // No token 00 was ever issued, so a body that was read correctly gives 404. One that was cut
    // or joined wrongly would be refused as a bad request instead.
    const QByteArray auth = "token=00&code=1&machine=" + machine;
    // The body is cut after ten bytes, in the middle of the name "code". The chunk sizes are a and
    // 2e in hex, 10 and 46 of its 56 bytes, and the service must join them before it parses the
    // fields.
    const QByteArray chunked = "POST /auth/clientauth HTTP/1.1\r\n" + host + form
        + "Transfer-Encoding: chunked\r\n\r\n" + QByteArray::number(10, 16) + "\r\n" + auth.left(10)
        + "\r\n" + QByteArray::number(auth.size() - 10, 16) + "\r\n" + auth.mid(10)
        + "\r\n0\r\n\r\n";
    const QByteArray sized = "POST /auth/clientauth HTTP/1.1\r\n" + host + form
        + "Content-Length: " + QByteArray::number(auth.size()) + "\r\n\r\n" + auth;
    const QByteArray check = "GET /checkclientqrcode?token=" + m_token + "&machine=" + machine
        + " HTTP/1.1\r\n" + host + "\r\n";
    socket.write(chunked + sized + check);
    // Each reply's body, read by its Content-Length.
    QByteArray received;
    QList<QJsonObject> replies;
    const QDeadlineTimer deadline(10000);
    // Takes at most one reply out of the buffer in a round. Replies that arrive together are
    // handled in the rounds after, and the short wait only keeps the loop from spinning.
    while (replies.size() < 3 && !deadline.hasExpired()) {
        socket.waitForReadyRead(100);
        received += socket.readAll();
        const int headEnd = received.indexOf("\r\n\r\n");
        const QRegularExpression lengthHeader("Content-Length: (\\d+)");
        const auto length = lengthHeader.match(QString::fromLatin1(received.left(headEnd)));
        // Goes back for more data until the whole header block and the full body are there; a
        // reply may arrive in pieces.
        if (headEnd < 0 || !length.hasMatch()
            || received.size() < headEnd + 4 + length.captured(1).toInt())
            continue;
        replies << QJsonDocument::fromJson(received.mid(headEnd + 4, length.captured(1).toInt()))
                       .object();
        // Removes exactly the reply just read, so the buffer begins with the status line of the
        // next one.
        received.remove(0, headEnd + 4 + length.captured(1).toInt());
    }
    QCOMPARE(replies.size(), 3);
    QCOMPARE(replies[0]["errCode"].toInt(), 404);
    QCOMPARE(replies[1]["errCode"].toInt(), 404);
    QCOMPARE(replies[2]["path"].toString(), QString("/checkclientqrcode"));
    QCOMPARE(replies[2]["errCode"].toInt(), 0);
}

void TestDevService::connectionBurstIsNotDropped()
{
    // While the service is stopped only the system takes connections: as many as the listen
    // backlog holds complete, the others wait for a retry.
    QCOMPARE(::kill(pid_t(m_service.processId()), SIGSTOP), 0);
    // Runs on leaving the test in whichever way, also after a failed check. Otherwise the service
    // would stay halted and the tests that follow would run into their timeouts.
    const auto resume = qScopeGuard([&] { ::kill(pid_t(m_service.processId()), SIGCONT); });
    const QUrl base(QString::fromUtf8(m_service.baseUrl()));
    const int count = 64;
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < count; ++i) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        sockets.back()->connectToHost(base.host(), quint16(base.port()));
    }
    const auto connected = [&] {
        return int(std::count_if(sockets.cbegin(), sockets.cend(),
            [](const auto &socket) { return socket->state() == QAbstractSocket::ConnectedState; }));
    };
    // All 64 must be connected within 5 seconds while the service is still halted.
    QTRY_COMPARE_WITH_TIMEOUT(connected(), count, 5000);
}

// Starts a second service whose standard output goes to a pipe that nobody empties, and sends it
// requests until its log far exceeds the pipe. If logging waited for the reader, the answers would
// stop.
void TestDevService::unreadOutputNeverBlocks()
{
    QTemporaryDir dir;
    const QByteArray fifo = dir.filePath("output").toLocal8Bit();
    // A named pipe has a path that can be given to the process as its output file. The reading end
    // is opened first, without blocking, so that opening the writing end finds a reader and
    // doesn't wait.
    QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
    // Held open, never read: once the pipe is full, every write to it waits.
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    // Port 0 lets the system pick a free port. The probe closes at the end of the lambda and
    // leaves the port to the service started below.
    const quint16 port = []() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }();
    QProcess service;
    service.setStandardOutputFile(QString::fromLocal8Bit(fifo));
    service.start(VESKAR_BIN_DIR "/veskar-devservice",
        { "--host", "127.0.0.1", "--port", QString::number(port), "--db",
            dir.filePath("devservice.sqlite") });
    QVERIFY(service.waitForStarted(10000));

    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    // Returns the HTTP status, or 0 when no answer came, as happens while the service isn't
    // listening yet.
    const auto get = [&](const QByteArray &path) {
        QNetworkReply *reply = network.get(QNetworkRequest(
            QUrl("http://127.0.0.1:" + QString::number(port) + QString::fromLatin1(path))));
        if (!reply->isFinished())
            QSignalSpy(reply, &QNetworkReply::finished).wait(10000);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    };
    const QDeadlineTimer started(10000);
    // The 404 for an unknown path is the sign that the service is up and routing requests.
    while (get("/nowhere") != 404 && !started.hasExpired())
        QTest::qWait(50);
    // Each request logs a line of 2 KB: together far more than a pipe holds.
    const QByteArray longPath = "/nowhere/" + QByteArray(2000, 'x');
    int answered = 0;
    // Stops at the first request that isn't answered, so a failure shows how many lines went
    // through. 200 lines of 2 KB are about 400 KB, against the 64 KB a pipe holds by default on
    // Linux.
    while (answered < 200 && get(longPath) == 404)
        ++answered;
    QCOMPARE(answered, 200);
    service.kill();
    service.waitForFinished(5000);
    ::close(reader);
}

void TestDevService::adminPageAndForm()
{
    // As a browser sends the form: a space as "+".
    const Reply form = call("POST", "/dev/qrcustomer",
        "back=1&account=demo&name=" + pct("钱七") + "+Lee&idcard=" + validId.toLatin1());
    // A form with back=1 is answered with a redirect, so a browser returns to the page instead of
    // showing JSON.
    QCOMPARE(form.status, 303);
    const Reply page = call("GET", "/dev/");
    QCOMPARE(page.status, 200);
    const QString html = QString::fromUtf8(page.body);
    QVERIFY(html.contains("维斯卡网咖（演示店）"));
    // The "+" of the form has become a space, and the queued customer is listed on the page.
    QVERIFY(html.contains("钱七 Lee"));
    QVERIFY(html.contains("action=\"/dev/qrcustomer\""));
    const Reply refused
        = call("POST", "/dev/qrcustomer", "back=1&name=" + pct("<b>钱七</b>") + "&idcard=1");
    // Refused for the id "1". The error page must not repeat the name's tags as markup.
    QCOMPARE(refused.status, 400);
    QVERIFY(!refused.body.contains("<b>"));
    // Drain the queued customer so later checks report points.
    QCOMPARE(call("GET", "/checkclientqrcode?token=" + m_token + "&machine=" + machine)
                 .json["flag"]
                 .toInt(),
        2);
}

void TestDevService::requestLogMasksSecrets()
{
    // Clears what earlier tests logged. sendVerifyCode() has to come after this, since the captcha
    // it fetches is the first of the two entries expected.
    QVERIFY(m_service.admin("POST", "/dev/requests/clear").toObject()["ok"].toBool());
    const QByteArray body = sendVerifyCode(QString());
    call("POST", "/auth/sendverifycode", body);
    const QJsonArray list = m_service.admin("GET", "/dev/requests").toArray();
    QCOMPARE(list.size(), 2); // the captcha and the SMS request; /dev/ calls are not listed
    const QJsonObject entry = list[1].toObject();
    QCOMPARE(entry["method"].toString(), QString("POST"));
    QCOMPARE(entry["path"].toString(), QString("/auth/sendverifycode"));
    // The password is masked while the user name stays readable, so the log is still of use for
    // following a login.
    QVERIFY(entry["body"].toString().contains("password=***"));
    QVERIFY(!entry["body"].toString().contains(md5Hex("demo1234")));
    QVERIFY(entry["body"].toString().contains("username=demo"));
}

void TestDevService::helpNamesTheDemoAccount()
{
    // With --help the program must print its text and exit by itself instead of starting to serve,
    // or the wait below would time out.
    QProcess process;
    process.start(VESKAR_BIN_DIR "/veskar-devservice", { "--help" });
    QVERIFY(process.waitForFinished(10000));
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY(help.contains("\"demo\""));
    QVERIFY(help.contains("demo1234"));
    QVERIFY(help.contains("--port"));
}

QTEST_GUILESS_MAIN(TestDevService)
#include "tst_devservice.moc"
