/*
 * Sends requests through the serviceRequest recipes to loopback addresses and checks both what
 * arrives at the server and what ReplyEnvelope makes of the answer. A test first stores the
 * server's address in the global serverBaseUrl, then sends through its own HttpAccessManager, and
 * then waits either on the server for the recorded request or in onlyReply() for the manager's
 * finished signal. The transfer timeout and the deadlines are shared settings that outlive a test,
 * so tests may shorten them and cleanup() restores them. Printed lines are part of the checked
 * behaviour, so a StdoutCapture has to exist before the envelope is taken or parsed.
 */
#include "core/ProcessValues.h"
#include "service/Endpoints.h"
#include "service/HttpAccessManager.h"
#include "service/ReplyEnvelope.h"
#include "service/ServiceRequest.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TestHttpServer.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <memory>

using serviceRequest::FormMethod;

// QTest stores column values through QMetaType, so these types are declared to it before a table
// uses them as columns. The macro has to stand at global scope.
Q_DECLARE_METATYPE(ReplyEnvelope::Flag)
Q_DECLARE_METATYPE(FormMethod)
Q_DECLARE_METATYPE(serviceRequest::ReplyEnd)
Q_DECLARE_METATYPE(TestHttpServer::Fault)

// The request recipes and the common reply steps, against a real server on loopback.
class TestServiceAccess : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs slots by name: the one ending in _data fills the table, and the one without it
    // then runs once for each row.
    void getAddressIsSentAsAssembled_data();
    void getAddressIsSentAsAssembled();
    void formBodyAndContentType_data();
    void formBodyAndContentType();
    void envelopeSteps_data();
    void envelopeSteps();
    void takeWritesLabelLineAndDeletesReply();
    void unreachableServiceEndsInParseError();
    void oversizedReplyReadsAsEmpty_data();
    void oversizedReplyReadsAsEmpty();
    void endlessReplyIsAborted();
    void silentServiceEndsAsAFailedTransfer_data();
    void silentServiceEndsAsAFailedTransfer();
    void drippingReplyEndsAtItsDeadline_data();
    void drippingReplyEndsAtItsDeadline();
    void headerFloodIsAborted_data();
    void headerFloodIsAborted();
    void endOfAReplyIsTold_data();
    void endOfAReplyIsTold();
    // A name QtTest knows: it is run after every test function, and after each row of one that has
    // a table.
    void cleanup();

private:
    // Waits for the reply of the one request sent through `manager`, then runs `handle` on it.
    template <typename Handler> void onlyReply(QNetworkAccessManager &manager, Handler handle);
    // The same, taking the reply's envelope (flag required) and noting its network error.
    ReplyEnvelope takeOnlyReply(QNetworkAccessManager &manager, QNetworkReply::NetworkError *error);
    // The one reply through `manager` was given up and reads as no reply at all.
    void verifyGivenUp(QNetworkAccessManager &manager);
};

// Connecting after the request was sent is early enough, because finished is delivered by the
// event loop and that first runs in the wait below. A caller must therefore not run the event loop
// between sending and calling this.
template <typename Handler>
void TestServiceAccess::onlyReply(QNetworkAccessManager &manager, Handler handle)
{
    // Set after `handle` has returned, so when the wait ends the caller's variables are already
    // filled.
    bool handled = false;
    connect(&manager, &QNetworkAccessManager::finished, this, [&](QNetworkReply *reply) {
        handle(reply);
        handled = true;
    });
    // The shortened timeouts and deadlines in these tests, 300 to 1500 ms, fit well inside these
    // five seconds. A failed wait returns from this helper alone: the caller goes on with the
    // values its variables started with.
    QTRY_VERIFY_WITH_TIMEOUT(handled, 5000);
}

// The network error is read before the envelope is taken, since take() also arranges the deletion
// of the reply.
ReplyEnvelope TestServiceAccess::takeOnlyReply(
    QNetworkAccessManager &manager, QNetworkReply::NetworkError *error)
{
    ReplyEnvelope envelope;
    onlyReply(manager, [&](QNetworkReply *reply) {
        *error = reply->error();
        // With no label there is no label line, so the first line captured is already the parser's
        // verdict. verifyGivenUp() relies on that.
        envelope = ReplyEnvelope::take(reply, nullptr, ReplyEnvelope::Flag::Required);
    });
    return envelope;
}

// A reply that is aborted, by hand or by Qt's transfer timeout, finishes with
// OperationCanceledError. Any other error means the transfer ended for a different reason than the
// limit under test.
void TestServiceAccess::verifyGivenUp(QNetworkAccessManager &manager)
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    StdoutCapture out;
    const ReplyEnvelope envelope = takeOnlyReply(manager, &error);
    QCOMPARE(error, QNetworkReply::OperationCanceledError);
    QVERIFY(!envelope.ok);
    // What had arrived, if anything, is not read: the text is empty, not an object.
    QCOMPARE(out.lines().value(0), QByteArray("json parse error"));
}

// Each row gives the query as the caller assembles it, with its own question mark, and the target
// expected on the request line. In the GBK row the bytes D5 C5 are one character, U+5F20, whose
// UTF-8 form E5 BC A0 is what gets percent-encoded.
void TestServiceAccess::getAddressIsSentAsAssembled_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("target");
    // The row fails if + / = are escaped on the way, for example + as %2B.
    QTest::newRow("values verbatim, + / = kept")
            << QByteArray("?token=ab+c/d=&machine=0123456789ABCDEF0123456789ABCDEF&hash=00FF")
            << QByteArray("/getclientinfo?token=ab+c/d=&machine=0123456789ABCDEF0123456789ABCDEF"
                          "&hash=00FF");
    QTest::newRow("empty value") << QByteArray("?captchaid=")
                                 << QByteArray("/getclientinfo?captchaid=");
    // GBK bytes (张) are read as GBK, so the address carries the character, sent as UTF-8.
    QTest::newRow("GBK bytes") << QByteArray("?name=\xd5\xc5")
                               << QByteArray("/getclientinfo?name=%E5%BC%A0");
    // clang-format on
}

void TestServiceAccess::getAddressIsSentAsAssembled()
{
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, target);
    TestHttpServer server;
    serverBaseUrl = server.baseUrl();
    HttpAccessManager manager;
    serviceRequest::get(manager, endpoint::getClientInfo, query);
    // Runs until the server has recorded one request. The reply itself is of no interest here, so
    // nothing waits for it.
    QVERIFY(server.waitFor(endpoint::getClientInfo, 1));
    const RecordedRequest request = server.requests().first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.target, target);
    QCOMPARE(request.header("content-type"), QByteArray());
    QVERIFY(request.body.isEmpty());
}

// Values are encoded as UTF-8 and everything but the unreserved characters is escaped: "ab+c/d=="
// becomes ab%2Bc%2Fd%3D%3D. A space becomes %20, not the + that form encoding also knows.
void TestServiceAccess::formBodyAndContentType_data()
{
    // clang-format off
    QTest::addColumn<FormMethod>("method");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("photo");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("PUT, Chinese name as UTF-8, Base64 + / =")
            << FormMethod::Put << QStringLiteral("张三") << QStringLiteral("ab+c/d==")
            << QByteArray("&name=%E5%BC%A0%E4%B8%89&zp2=ab%2Bc%2Fd%3D%3D");
    QTest::newRow("POST, unreserved kept, space and colon encoded")
            << FormMethod::Post << QStringLiteral("a-b._~Z9") << QStringLiteral("08:05 x")
            << QByteArray("&name=a-b._~Z9&zp2=08%3A05%20x");
    // A null QString must still leave "&name=" in the body, so the service sees the key with
    // nothing in it.
    QTest::newRow("empty values keep their keys")
            << FormMethod::Put << QString() << QString() << QByteArray("&name=&zp2=");
    // clang-format on
}

void TestServiceAccess::formBodyAndContentType()
{
    QFETCH(FormMethod, method);
    QFETCH(QString, name);
    QFETCH(QString, photo);
    QFETCH(QByteArray, body);
    TestHttpServer server;
    serverBaseUrl = server.baseUrl();
    HttpAccessManager manager;
    // The caller joins the pairs itself, each with a leading &, and passes the values through
    // formValue() one by one. Encoding the joined text instead would escape the separators as
    // well.
    serviceRequest::sendForm(manager, method, endpoint::checkWithHandle,
        "&name=" + serviceRequest::formValue(name) + "&zp2=" + serviceRequest::formValue(photo));
    QVERIFY(server.waitFor(endpoint::checkWithHandle, 1));
    const RecordedRequest request = server.requests().first();
    QCOMPARE(request.method, QByteArray(method == FormMethod::Post ? "POST" : "PUT"));
    QCOMPARE(request.target, QByteArray(endpoint::checkWithHandle));
    QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.body, body);
}

// The rows follow the order of the steps: JSON, then path, then flag. A failed step prints its
// line and ends the reading, so the row with a null path expects flag 0 although the text says 1,
// while a row that fails on its flag still has its path.
void TestServiceAccess::envelopeSteps_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<ReplyEnvelope::Flag>("flagRule");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<bool>("ok");
    // QTest turns a plain literal streamed into a row into a QString, which is why text and path
    // are QString columns. A QByteArray column needs its values spelled out as such.
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("flag");
    using F = ReplyEnvelope::Flag;
    const QByteArrayList none;
    const QByteArrayList noPath{"path is empty"};
    const QByteArrayList noFlag{"flag is empty"};
    // The second line expected is the message Qt's own parser gives for the same text, so the rows
    // do not depend on its wording.
    for (const char *notJson : {"", "<html>busy</html>", "{\"path\":"}) {
        QJsonParseError error;
        QJsonDocument::fromJson(notJson, &error);
        QTest::addRow("not JSON: '%s'", notJson)
                << notJson << F::Required
                << QByteArrayList{"json parse error", error.errorString().toUtf8()} << false << ""
                << 0;
    }
    QTest::newRow("empty object") << "{}" << F::NotRequired << noPath << false << "" << 0;
    QTest::newRow("path null") << R"({"path":null,"flag":1})" << F::Required << noPath << false
                               << "" << 0;
    // An array parses without error but has no members, so it ends at the path step and not as a
    // JSON error.
    QTest::newRow("JSON array") << "[1]" << F::NotRequired << noPath << false << "" << 0;
    QTest::newRow("no flag where required")
            << R"({"path":"/getclientinfo"})" << F::Required << noFlag << false
            << "/getclientinfo" << 0;
    // A null flag counts as a missing one.
    QTest::newRow("flag null where required")
            << R"({"path":"/checkclientqrcode","flag":null})" << F::Required << noFlag << false
            << "/checkclientqrcode" << 0;
    QTest::newRow("no flag, not required")
            << R"({"path":"/getcaptcha","errCode":200})" << F::NotRequired << none << true
            << "/getcaptcha" << 0;
    QTest::newRow("flag read as int") << R"({"path":"/checkclientqrcode","flag":2})"
                                      << F::Required << none << true << "/checkclientqrcode"
                                      << 2;
    // The member is there, so the required flag is satisfied, and a string reads as the integer
    // default 0.
    QTest::newRow("flag not a number reads 0")
            << R"({"path":"/clientrecord","flag":"2"})" << F::Required << none << true
            << "/clientrecord" << 0;
    // Kept as sent, so the windows' exact comparison does not match it.
    QTest::newRow("path in other case kept") << R"({"path":"/GetClientInfo","flag":0})"
                                             << F::Required << none << true << "/GetClientInfo"
                                             << 0;
    QTest::newRow("Chinese member text")
            << QStringLiteral(R"({"path":"/x","msg":"验证码错误"})") << F::NotRequired << none
            << true << "/x" << 0;
    // clang-format on
}

void TestServiceAccess::envelopeSteps()
{
    QFETCH(QString, text);
    QFETCH(ReplyEnvelope::Flag, flagRule);
    QFETCH(QByteArrayList, lines);
    QFETCH(bool, ok);
    QFETCH(QString, path);
    QFETCH(int, flag);
    ReplyEnvelope envelope;
    {
        // Lives for the parse and the check of its lines, and is gone before the fields are
        // compared.
        StdoutCapture out;
        envelope = ReplyEnvelope::parse(text, flagRule);
        QCOMPARE(out.lines(), lines);
    }
    QCOMPARE(envelope.ok, ok);
    QCOMPARE(envelope.path, path);
    QCOMPARE(envelope.flag, flag);
    // The members the windows read come from the reply's own top-level object.
    if (ok)
        QCOMPARE(envelope.object, QJsonDocument::fromJson(text.toUtf8()).object());
}

// The label and the reply's text make up one output line, and the members can be read from the
// envelope after the reply itself is gone. The Chinese text in the body shows that the line
// carries the same UTF-8 bytes the server sent.
void TestServiceAccess::takeWritesLabelLineAndDeletesReply()
{
    TestHttpServer server;
    serverBaseUrl = server.baseUrl();
    const QByteArray body
        = QStringLiteral(R"({"path":"/getclientinfo","flag":0,"data":"网吧"})").toUtf8();
    server.queueReply(endpoint::getClientInfo, body);
    HttpAccessManager manager;
    serviceRequest::get(manager, endpoint::getClientInfo, "?token=t");
    QPointer<QNetworkReply> taken;
    ReplyEnvelope envelope;
    StdoutCapture out;
    onlyReply(manager, [&](QNetworkReply *reply) {
        taken = reply;
        envelope = ReplyEnvelope::take(reply, "encodedString=", ReplyEnvelope::Flag::Required);
    });
    QCOMPARE(out.lines(), QByteArrayList { "encodedString=" + body });
    QVERIFY(envelope.ok);
    QCOMPARE(envelope.string("data"), QStringLiteral("网吧"));
    // The reply is deleted later, from the event loop, so the pointer clears only once that has
    // run again. A plain QVERIFY here would be too early.
    QTRY_VERIFY(taken.isNull());
}

// With no service there is no text, and the empty text takes the same path as any other that is
// not JSON.
void TestServiceAccess::unreachableServiceEndsInParseError()
{
    serverBaseUrl = "http://127.0.0.1:" + QByteArray::number(TestHttpServer::closedPort());
    HttpAccessManager manager;
    serviceRequest::sendForm(manager, FormMethod::Put, endpoint::clientRecord, "&token=t");
    ReplyEnvelope envelope;
    StdoutCapture out;
    onlyReply(manager, [&](QNetworkReply *reply) {
        envelope = ReplyEnvelope::take(reply, "webContent=", ReplyEnvelope::Flag::Required);
    });
    const QByteArrayList lines = out.lines();
    // The label with nothing after it, the fixed error text, and the parser's own message. The
    // wording of the last belongs to Qt, so it just has to be there.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QByteArray("webContent="));
    QCOMPARE(lines[1], QByteArray("json parse error"));
    QVERIFY(!lines[2].isEmpty());
    QVERIFY(!envelope.ok);
}

void TestServiceAccess::oversizedReplyReadsAsEmpty_data()
{
    // clang-format off
    QTest::addColumn<bool>("lengthDeclared");
    QTest::addColumn<int>("paddingBytes");
    QTest::addColumn<bool>("ok");
    // Padding as long as the whole cap puts the body over it by the length of the JSON in front.
    const int overCap = int(serviceRequest::maxReplyBytes);
    QTest::newRow("declared length over the cap") << true << overCap << false;
    // The counterpart: a megabyte of unknown length must still be read in full, so a missing
    // length alone is no reason to give up.
    QTest::newRow("undeclared length under the cap") << false << 1024 * 1024 << true;
    // clang-format on
}

void TestServiceAccess::oversizedReplyReadsAsEmpty()
{
    QFETCH(bool, lengthDeclared);
    QFETCH(int, paddingBytes);
    QFETCH(bool, ok);
    TestHttpServer server;
    server.setLengthDeclared(lengthDeclared);
    serverBaseUrl = server.baseUrl();
    // Valid JSON whatever its size, so only the cap can make it read as empty.
    server.queueReply(endpoint::checkClientQrCode,
        R"({"path":"/checkclientqrcode","flag":1})" + QByteArray(paddingBytes, ' '));
    HttpAccessManager manager;
    serviceRequest::get(manager, endpoint::checkClientQrCode, "?token=t");
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    StdoutCapture out;
    const ReplyEnvelope envelope = takeOnlyReply(manager, &error);
    QCOMPARE(envelope.ok, ok);
    // Only the refused row has an error and a printed line to check; the other is settled by ok.
    if (!ok) {
        QCOMPARE(error, QNetworkReply::OperationCanceledError);
        QCOMPARE(out.lines().value(0), QByteArray("json parse error"));
    }
}

void TestServiceAccess::endlessReplyIsAborted()
{
    // Answers with a body of no declared length that never ends.
    QTcpServer endless;
    QVERIFY(endless.listen(QHostAddress::LocalHost, 0));
    // Outlives the lambdas that refer to it, since they run while this function waits.
    const QByteArray block(1024 * 1024, ' ');
    connect(&endless, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *socket = endless.nextPendingConnection();
        // Without a length the body lasts until the connection closes. The "{}" is there on
        // purpose: had it been read, the line would be "path is empty", so "json parse error"
        // proves that what arrived was dropped.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{}");
        // The first write sets this going, and each report of bytes sent tops the queue up by one
        // block when less than a block is left. The stream has no end, yet under two megabytes
        // wait in the socket at a time.
        connect(socket, &QTcpSocket::bytesWritten, socket, [socket, &block] {
            if (socket->bytesToWrite() < block.size())
                socket->write(block);
        });
    });
    serverBaseUrl = "http://127.0.0.1:" + QByteArray::number(endless.serverPort());
    HttpAccessManager manager;
    serviceRequest::get(manager, endpoint::checkClientQrCode, "?token=t");
    verifyGivenUp(manager); // "{}" and spaces had arrived
}

void TestServiceAccess::silentServiceEndsAsAFailedTransfer_data()
{
    // clang-format off
    QTest::addColumn<bool>("form");
    QTest::newRow("GET") << false;
    QTest::newRow("form") << true;
    // clang-format on
}

void TestServiceAccess::silentServiceEndsAsAFailedTransfer()
{
    QFETCH(bool, form);
    TestHttpServer silent;
    silent.setHolding(true);
    serverBaseUrl = silent.baseUrl();
    // Set before the request goes out, and short enough to end well before onlyReply() stops
    // waiting.
    serviceRequest::setTransferTimeout(300);
    HttpAccessManager manager;
    if (form)
        serviceRequest::sendForm(manager, FormMethod::Put, endpoint::checkWithHandle, "&name=x");
    else
        serviceRequest::get(manager, endpoint::checkClientQrCode, "?token=t");
    verifyGivenUp(manager);
}

void TestServiceAccess::drippingReplyEndsAtItsDeadline_data()
{
    // clang-format off
    QTest::addColumn<bool>("verification");
    QTest::newRow("exchange") << false;
    QTest::newRow("verification") << true;
    // clang-format on
}

// One byte of the body at a time, never silent for as long as the transfer timeout: only the
// deadline of the whole reply ends it, the verification's the later one.
void TestServiceAccess::drippingReplyEndsAtItsDeadline()
{
    QFETCH(bool, verification);
    QTcpServer dripping;
    QVERIFY(dripping.listen(QHostAddress::LocalHost, 0));
    QTimer drip;
    QList<QTcpSocket *> connections;
    connect(&dripping, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *socket = dripping.nextPendingConnection();
        // At one byte every 50 ms the declared million bytes would take almost 14 hours, so the
        // body cannot complete during the test.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");
        connections.append(socket);
    });
    connect(&drip, &QTimer::timeout, this, [&] {
        for (QTcpSocket *socket : qAsConst(connections))
            socket->write(" ");
    });
    drip.start(50);
    serverBaseUrl = "http://127.0.0.1:" + QByteArray::number(dripping.serverPort());
    // Shorter than the 1500 ms deadline on purpose: if it measured the whole transfer and not the
    // silence, it would end the reply first and the end told would not be Deadline.
    serviceRequest::setTransferTimeout(1000);
    // The exchange deadline comes first, the verification deadline second. The one not under test
    // is set to a minute, so a request that used the wrong one would still be running when
    // onlyReply() gives up after five seconds.
    serviceRequest::setDeadlines(verification ? 60000 : 1500, verification ? 1500 : 60000);
    HttpAccessManager manager;
    if (verification)
        serviceRequest::sendForm(manager, FormMethod::Put, endpoint::checkWithHandle, "&name=x",
            serviceRequest::Deadline::Verification);
    else
        serviceRequest::sendForm(manager, FormMethod::Post, endpoint::authClientAuth, "&a=b");
    // Starts as something other than the expected end, as does the text below, so a reply that
    // never finishes cannot pass.
    serviceRequest::ReplyEnd end = serviceRequest::ReplyEnd::Answered;
    QString text = "unread";
    onlyReply(manager, [&](QNetworkReply *reply) {
        // Asked before takeText() takes the reply over.
        end = serviceRequest::replyEnd(*reply);
        text = ReplyEnvelope::takeText(reply, nullptr);
    });
    QCOMPARE(end, serviceRequest::ReplyEnd::Deadline);
    QVERIFY(text.isEmpty());
}

// The bounds on the number of fields and on their bytes are tested apart. 5000 lines of 8 bytes
// are just 40,000 bytes and must fail by count, while 100 lines of 1000 bytes are few fields and
// must fail by size. The first two rows are large in both respects.
void TestServiceAccess::headerFloodIsAborted_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("lineBytes");
    QTest::newRow("20,000 lines") << 20000 << 100;
    QTest::newRow("100,000 lines, 10 MB") << 100000 << 100;
    QTest::newRow("short fields within the byte bound") << 5000 << 8;
    QTest::newRow("long lines within the field bound") << 100 << 1000;
}

// Thousands of header lines before the body: the reply is given up once they pass the bound,
// long before the rest arrives.
void TestServiceAccess::headerFloodIsAborted()
{
    QFETCH(int, lines);
    QFETCH(int, lineBytes);
    QByteArray answer = "HTTP/1.1 200 OK\r\n";
    answer.reserve(lines * lineBytes + 1024);
    for (int i = 0; i < lines; ++i) {
        // Base 36 keeps the names distinct and short: the last of 5000 is "X3uv: ", six
        // characters, which with the line end makes exactly the 8 bytes that row asks for.
        const QByteArray name = "X" + QByteArray::number(i, 36) + ": ";
        // The 2 is the line end, counted in lineBytes. A name that already fills the line gets no
        // padding.
        answer += name + QByteArray(qMax(0, lineBytes - name.size() - 2), 'v') + "\r\n";
    }
    const QByteArray body = R"({"path":"/checkclientqrcode","flag":1})";
    // The answer is complete and well formed, so without the bound on the header it would be read
    // as an ordinary reply.
    answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    TestHttpServer flooding;
    flooding.queueRawAnswer(endpoint::checkClientQrCode, answer);
    serverBaseUrl = flooding.baseUrl();
    HttpAccessManager manager;
    serviceRequest::get(manager, endpoint::checkClientQrCode, "?token=t");
    serviceRequest::ReplyEnd end = serviceRequest::ReplyEnd::Answered;
    QString text = "unread";
    onlyReply(manager, [&](QNetworkReply *reply) {
        end = serviceRequest::replyEnd(*reply);
        text = ReplyEnvelope::takeText(reply, nullptr);
    });
    QCOMPARE(end, serviceRequest::ReplyEnd::HeaderTooLarge);
    QVERIFY(text.isEmpty());
}

// Each row sets up one way for a reply to end. Fault and holding are separate switches: a fault
// breaks the connection, while holding keeps it open without an answer.
void TestServiceAccess::endOfAReplyIsTold_data()
{
    // clang-format off
    QTest::addColumn<bool>("listening");
    QTest::addColumn<TestHttpServer::Fault>("fault");
    QTest::addColumn<bool>("holding");
    QTest::addColumn<serviceRequest::ReplyEnd>("end");
    using End = serviceRequest::ReplyEnd;
    using Fault = TestHttpServer::Fault;
    QTest::newRow("answered") << true << Fault::None << false << End::Answered;
    QTest::newRow("nobody listening") << false << Fault::None << false << End::Refused;
    QTest::newRow("closed at once") << true << Fault::CloseAtOnce << false << End::Closed;
    // Told as a close or as a reset, depending on when the reset is seen.
    QTest::newRow("reset halfway") << true << Fault::ResetHalfway << false << End::Reset;
    QTest::newRow("never answered") << true << Fault::None << true << End::Silence;
    // clang-format on
}

// What a caller needs to tell a lost answer (the request may have reached the service) from one
// that never left.
void TestServiceAccess::endOfAReplyIsTold()
{
    QFETCH(bool, listening);
    QFETCH(TestHttpServer::Fault, fault);
    QFETCH(bool, holding);
    QFETCH(serviceRequest::ReplyEnd, end);
    TestHttpServer server;
    // A good answer is queued whatever the row, so the end told depends on the connection and not
    // on the content.
    server.queueReply(endpoint::checkWithHandle, R"({"path":"/checkwithhandle","flag":0})");
    server.setFault(fault);
    server.setHolding(holding);
    serverBaseUrl = listening
        ? server.baseUrl()
        : "http://127.0.0.1:" + QByteArray::number(TestHttpServer::closedPort());
    // Ends the row that is never answered. The deadlines stay at their defaults here.
    serviceRequest::setTransferTimeout(500);
    HttpAccessManager manager;
    serviceRequest::sendForm(manager, FormMethod::Put, endpoint::checkWithHandle, "&name=x",
        serviceRequest::Deadline::Verification);
    // No row expects Failed, so a handler that did not run shows up in the comparison.
    serviceRequest::ReplyEnd told = serviceRequest::ReplyEnd::Failed;
    onlyReply(manager, [&](QNetworkReply *reply) {
        told = serviceRequest::replyEnd(*reply);
        // Nothing takes this reply, so the test disposes of it. It is deleted later because its
        // finished signal is still being delivered.
        reply->deleteLater();
    });
    // Accepted in this direction alone: a connection closed at once that is told as Reset still
    // fails.
    if (end == serviceRequest::ReplyEnd::Reset && told == serviceRequest::ReplyEnd::Closed)
        told = end;
    QCOMPARE(told, end);
}

// Also runs after a failed row, so a shortened limit does not carry over into the next test.
void TestServiceAccess::cleanup()
{
    serviceRequest::setTransferTimeout(serviceRequest::defaultTransferTimeoutMs);
    serviceRequest::setDeadlines(
        serviceRequest::defaultExchangeDeadlineMs, serviceRequest::defaultVerificationDeadlineMs);
}

// Starts a QCoreApplication, which gives the sockets and timers their event loop without needing a
// display. The include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestServiceAccess)
#include "tst_serviceaccess.moc"
