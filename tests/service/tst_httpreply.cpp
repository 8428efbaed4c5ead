/*
 * Pins down how HTTP replies are parsed, signalled, buffered and aborted, and how requests queue
 * for connections. Parser rows go straight into HttpReplyParser; the other tests start a
 * TestHttpServer, point the shared serverBaseUrl at it and send through serviceRequest with a
 * manager of their own. watch() turns the signals of one reply into a Told record that can be
 * compared as plain values. The address and the queued answer or holding mode are set before a
 * request is made, and the traffic then moves while the test runs the event loop.
 */
#include "core/ProcessValues.h"
#include "service/Endpoints.h"
#include "service/HttpAccessManager.h"
#include "service/HttpReplyParser.h"
#include "service/ServiceRequest.h"
#include "tests/support/TestHttpServer.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTest>
#include <QTimer>

using State = HttpReplyParser::State;
using Failure = HttpReplyParser::Failure;
using serviceRequest::ReplyEnd;

// QTest columns and QFETCH need these types known to the meta-type system.
Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(ReplyEnd)

namespace {

// Chunks of 5 and 6 bytes make "hello" and " world", 11 bytes in all. The size 0 ends the body,
// and the trailer field after it must not reach the body.
const QByteArray helloChunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                "5;name=value\r\nhello\r\n6\r\n world\r\n0\r\nX-Trailer: 1\r\n\r\n";

// A reply whose header block is `headBytes` long in all, in one padding field.
QByteArray replyWithHeadOf(int headBytes)
{
    // The fixed parts take 28 and 23 bytes, so a head of 100 bytes gets 49 bytes of padding. Below
    // 51 the padding is empty and the head no longer has the length asked for.
    const QByteArray start = "HTTP/1.1 200 OK\r\nX-Padding: ";
    const QByteArray end = "\r\nContent-Length: 2\r\n\r\n";
    return start + QByteArray(headBytes - start.size() - end.size(), 'p') + end + "ok";
}

QByteArray replyWithFields(int fields)
{
    // Starts at 1 because Content-Length is one of the fields counted: 3 gives f1, f2 and
    // Content-Length. The f fields have empty values.
    QByteArray reply = "HTTP/1.1 200 OK\r\n";
    for (int i = 1; i < fields; ++i)
        reply += "f" + QByteArray::number(i) + ":\r\n";
    return reply + "Content-Length: 2\r\n\r\nok";
}

// What a reply told, in the order told.
struct Told
{
    // Reads that follow one another count as one entry, since the number of readyRead signals
    // depends on how the bytes happen to arrive.
    QList<QByteArray> signalNames;
    // Stays -1 when no downloadProgress was signalled.
    qint64 lastProgress = -1;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // Invalid when the reply gives no status code.
    QVariant status;
    ReplyEnd end = ReplyEnd::Failed;
    bool unanswered = false;
};

// Watches `reply` until it finishes, reading its body as it arrives.
Told watch(QNetworkReply *reply)
{
    Told told;
    // Declared after `told`, so it is destroyed first and no connected lambda can run with a
    // dangling reference.
    QObject watching; // the connections go with it
    QObject::connect(
        reply, &QNetworkReply::metaDataChanged, &watching, [&] { told.signalNames << "meta"; });
    QObject::connect(reply, &QNetworkReply::readyRead, &watching, [&] {
        // value() gives an empty name for index -1, so the first signal of a reply needs no check
        // for an empty list.
        if (told.signalNames.value(told.signalNames.size() - 1) != "read")
            told.signalNames << "read";
        told.body += reply->readAll();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &watching,
        [&](qint64 received, qint64) { told.lastProgress = received; });
    QObject::connect(
        reply, &QNetworkReply::errorOccurred, &watching, [&] { told.signalNames << "error"; });
    QObject::connect(reply, &QNetworkReply::finished, &watching, [&] {
        told.signalNames << "finished";
        // Takes what no readyRead announced. It adds no "read" entry, so a body that came without
        // the signal still shows in the list of names.
        told.body += reply->readAll();
        told.error = reply->error();
        told.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Asked inside the finished handler, as client code would ask, not after the event loop
        // has run on.
        told.end = serviceRequest::replyEnd(*reply);
        told.unanswered = serviceRequest::unanswered(*reply);
    });
    if (!QTest::qWaitFor([&] { return told.signalNames.contains("finished"); }, 5000))
        told.signalNames << "never finished";
    // Gives a second finished or a late error the time to show up in the list, where the
    // comparison would catch it.
    QTest::qWait(20); // nothing may follow
    return told;
}

} // namespace

// The client's own HTTP reply reader: the parser alone, fed in one piece and a byte at a time,
// then replies read from a real server on loopback through the manager the client uses.
class TestHttpReply : public QObject
{
    Q_OBJECT

private slots:
    void parserReadsReplies_data();
    void parserReadsReplies();
    void repliesFromAServer_data();
    void repliesFromAServer();
    void requestIsSentAsQtSendsIt_data();
    void requestIsSentAsQtSendsIt();
    void abortEndsTheReplyOnce_data();
    void abortEndsTheReplyOnce();
    void fullReadBufferWaitsForTheReader_data();
    void fullReadBufferWaitsForTheReader();
    void connectionsToOneHostAreBounded();
};

void TestHttpReply::parserReadsReplies_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("piece"); // bytes fed at a time
    QTest::addColumn<bool>("bodyless"); // the reply to a HEAD request
    QTest::addColumn<bool>("closed");   // the connection ends after the bytes
    QTest::addColumn<State>("state");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("field"); // "name=value" of one field, as the reply gives it
    // Each case fed in one piece, then a byte at a time.
    const auto add = [](const char *name, const QByteArray &reply, bool bodyless, bool closed,
                        State state, Failure failure, int status, const QByteArray &body,
                        const QByteArray &field = QByteArray()) {
        for (const int piece : { reply.size() + 1, 1 })
            QTest::addRow("%s, %s", name, piece == 1 ? "a byte at a time" : "in one piece")
                    << reply << piece << bodyless << closed << state << failure << status << body
                    << field;
    };
    const Failure none = Failure::None;
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const int maxHead = HttpReplyParser::maxHeadBytes;
    add("declared length", ok + "Content-Length: 5\r\n\r\nhello", false, false, State::Done, none,
        200, "hello", "Content-Length=5");
    // Five bytes arrive but two are declared: the body is "he" and the reply is done, whatever
    // follows.
    add("nothing read past the declared length", ok + "Content-Length: 2\r\n\r\nhello", false,
        false, State::Done, none, 200, "he");
    add("chunked, extension and trailer", helloChunked, false, false, State::Done, none, 200,
        "hello world");
    add("up to the close", ok + "\r\nhello", false, true, State::Done, none, 200, "hello");
    // With neither a length nor chunks, only the close ends the body. The same bytes as in the row
    // before therefore stay in State::Body until end() is called.
    add("up to the close, still open", ok + "\r\nhello", false, false, State::Body, none, 200,
        "hello");
    // Status and fields have to be those of the final head, not of the 100 before it.
    add("interim reply skipped",
        "HTTP/1.1 100 Continue\r\nA: 1\r\n\r\n" + ok + "B: 2\r\nContent-Length: 1\r\n\r\nx", false,
        false, State::Done, none, 200, "x", "B=2");
    add("HTTP/1.0, no reason", "HTTP/1.0 404\r\nContent-Length: 0\r\n\r\n", false, false,
        State::Done, none, 404, "");
    // Done as soon as the head ends, although no length was declared and the connection is still
    // open.
    add("no body after 204", "HTTP/1.1 204 No Content\r\n\r\n", false, false, State::Done, none,
        204, "");
    // The length 9 is still reported as a field, but no body is waited for.
    add("no body for HEAD", ok + "Content-Length: 9\r\n\r\n", true, false, State::Done, none, 200,
        "", "Content-Length=9");
    // Equal lengths are kept as the single value "2", not joined to "2, 2" like other repeated
    // fields.
    add("same length twice", ok + "Content-Length: 2\r\ncontent-length: 2\r\n\r\nab", false, false,
        State::Done, none, 200, "ab", "Content-Length=2");
    // Field names match without regard to case, the first spelling stays, and the values are
    // joined in order with a comma and a space.
    add("repeated field joined, LF only", "HTTP/1.1 200 OK\nA: 1\na: 2\nContent-Length: 0\n\n",
        false, false, State::Done, none, 200, "", "A=1, 2");
    // The line end and the leading space of the continuation line become one space.
    add("folded value", ok + "A: one\r\n two\r\nContent-Length: 0\r\n\r\n", false, false,
        State::Done, none, 200, "", "A=one two");
    add("cut short in the body", ok + "Content-Length: 10\r\n\r\nabc", false, true, State::Failed,
        Failure::CutShort, 200, "abc");
    // The cut falls after "6" and the space that opens the second chunk, so the body holds "hello"
    // and that space.
    add("cut short in a chunk", helloChunked.left(helloChunked.indexOf("world")), false, true,
        State::Failed, Failure::CutShort, 200, "hello ");
    // The status line was complete before the cut, so the parser already knows 200 even though the
    // head failed.
    add("cut short in the head", ok + "Content-Le", false, true, State::Failed, Failure::CutShort,
        200, "");
    add("closed at once", "", false, true, State::Failed, Failure::CutShort, 0, "");
    add("not HTTP", "hello\r\n\r\n", false, false, State::Failed, Failure::BadHead, 0, "");
    add("status not a number", "HTTP/1.1 2x0 OK\r\n\r\n", false, false, State::Failed,
        Failure::BadHead, 0, "");
    add("field without a name", ok + ": x\r\n\r\n", false, false, State::Failed, Failure::BadHead,
        200, "");
    // No length is picked out of two that differ: the head fails and none of the bytes after it
    // count as body.
    add("lengths that differ", ok + "Content-Length: 2, 3\r\n\r\nabc", false, false, State::Failed,
        Failure::BadHead, 200, "");
    add("length not a number", ok + "Content-Length: -1\r\n\r\n", false, false, State::Failed,
        Failure::BadHead, 200, "");
    add("chunk size not hexadecimal", ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", false,
        false, State::Failed, Failure::BadBody, 200, "");
    // One byte, "a", belongs to the chunk and is handed out. The "b" stands where the line end
    // should be and fails the body.
    add("chunk longer than its size", ok + "Transfer-Encoding: chunked\r\n\r\n1\r\nab\r\n", false,
        false, State::Failed, Failure::BadBody, 200, "a");
    add("head of the bound", replyWithHeadOf(maxHead), false, false, State::Done, none, 200, "ok");
    add("head a byte over the bound", replyWithHeadOf(maxHead + 1), false, false, State::Failed,
        Failure::HeadTooLarge, 200, "");
    // The bound has to hold while a line is still incomplete, or a line that never ends would be
    // buffered without limit.
    add("one line over the bound, no line end", ok + QByteArray(maxHead, 'x'), false, false,
        State::Failed, Failure::HeadTooLarge, 200, "");
    // One interim head is 25 bytes, and the division rounds down, so one more repetition always
    // passes the bound. For a bound of 100 it would be 5 heads, 125 bytes.
    add("interim heads count toward the bound",
        QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(maxHead / 25 + 1), false, false,
        State::Failed, Failure::HeadTooLarge, 100, "");
    // The bound itself is still accepted and one field more is refused. "f1=" also checks that a
    // field with an empty value is kept.
    add("fields up to their bound", replyWithFields(HttpReplyParser::maxHeadFields), false, false,
        State::Done, none, 200, "ok", "f1=");
    add("a field over their bound", replyWithFields(HttpReplyParser::maxHeadFields + 1), false,
        false, State::Failed, Failure::HeadTooLarge, 200, "");
    // clang-format on
}

void TestHttpReply::parserReadsReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, piece);
    QFETCH(bool, bodyless);
    QFETCH(bool, closed);
    QFETCH(QByteArray, field);
    HttpReplyParser parser(bodyless);
    QByteArray body;
    // Feeding goes on after the parser is done or has failed, so read() must leave surplus bytes
    // out of the body. A byte at a time, "llo" of the short declared length arrives that way.
    for (int i = 0; i < reply.size(); i += piece)
        parser.read(reply.constData() + i, qMin(piece, reply.size() - i), body);
    // The close is told only after all bytes were fed. It completes a body that runs to the close
    // and fails one that still expects more.
    if (closed)
        parser.end();
    QTEST(parser.state(), "state");
    QTEST(parser.failure(), "failure");
    QTEST(parser.statusCode(), "status");
    QTEST(body, "body");
    // Rows without a field to look for leave it empty and skip the check.
    if (!field.isEmpty()) {
        // "f1=" splits into "f1" and an empty value, so both parts exist for every row that gives
        // a field.
        const QList<QByteArray> nameValue = field.split('=');
        QVERIFY(parser.fields().contains({ nameValue[0], nameValue[1] }));
    }
}

void TestHttpReply::repliesFromAServer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    QTest::addColumn<QVariant>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<ReplyEnd>("end");
    // True in just those rows that have no status: no whole head was accepted, so the service gave
    // no answer.
    QTest::addColumn<bool>("unanswered");
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const QByteArray hello = "hello world";
    // An invalid QVariant: the attribute was not set at all.
    const QVariant none;
    // clang-format off
    QTest::newRow("declared length") << ok + "Content-Length: 11\r\n\r\n" + hello
        << QNetworkReply::NoError << QVariant(200) << hello << ReplyEnd::Answered << false;
    QTest::newRow("chunked") << helloChunked << QNetworkReply::NoError << QVariant(200) << hello
        << ReplyEnd::Answered << false;
    QTest::newRow("up to the close") << ok + "\r\n" + hello << QNetworkReply::NoError
        << QVariant(200) << hello << ReplyEnd::Answered << false;
    // An error status still counts as answered, and its body stays readable because it may say
    // what went wrong.
    QTest::newRow("service error, body kept")
        << "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 11\r\n\r\n" + hello
        << QNetworkReply::InternalServerError << QVariant(500) << hello << ReplyEnd::Answered
        << false;
    QTest::newRow("body cut short") << ok + "Content-Length: 100\r\n\r\n" + hello
        << QNetworkReply::RemoteHostClosedError << QVariant(200) << hello << ReplyEnd::Closed
        << false;
    QTest::newRow("closed at once") << QByteArray() << QNetworkReply::RemoteHostClosedError << none
        << QByteArray() << ReplyEnd::Closed << true;
    // Unlike the parser, which already knows 200 here, the reply gives no status until its head is
    // complete.
    QTest::newRow("closed in the head") << ok + "Content-Le" << QNetworkReply::RemoteHostClosedError
        << none << QByteArray() << ReplyEnd::Closed << true;
    QTest::newRow("not HTTP") << QByteArray("hello\r\n\r\n") << QNetworkReply::ProtocolFailure
        << none << QByteArray() << ReplyEnd::Failed << true;
    QTest::newRow("chunk size not hexadecimal")
        << ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\n" << QNetworkReply::ProtocolFailure
        << QVariant(200) << QByteArray() << ReplyEnd::Failed << false;
    // The network error is the same as for other malformed replies; only ReplyEnd tells an
    // oversized head apart.
    QTest::newRow("header block over the bound") << replyWithHeadOf(HttpReplyParser::maxHeadBytes + 1)
        << QNetworkReply::ProtocolFailure << none << QByteArray() << ReplyEnd::HeaderTooLarge
        << true;
    // clang-format on
}

// Each reply tells what Qt's own would: its head before its body, the body as it arrives, one
// error at most, then finished once.
void TestHttpReply::repliesFromAServer()
{
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, body);
    QFETCH(QNetworkReply::NetworkError, error);
    QFETCH(QVariant, status);
    TestHttpServer server;
    // The requests below are given only an endpoint, so this shared value is what leads them to
    // the test server.
    serverBaseUrl = server.baseUrl();
    server.queueRawAnswer(endpoint::checkClientQrCode, answer);
    HttpAccessManager manager;
    const Told told = watch(serviceRequest::get(manager, endpoint::checkClientQrCode, "?token=t"));
    // The expected order is built from the row: "body cut short" gives meta, read, error,
    // finished, while "closed at once" gives only error and finished.
    QList<QByteArray> signalNames;
    if (status.isValid())
        signalNames << "meta";
    if (!body.isEmpty())
        signalNames << "read";
    if (error != QNetworkReply::NoError)
        signalNames << "error";
    QCOMPARE(told.signalNames, signalNames << "finished");
    QCOMPARE(told.error, error);
    QCOMPARE(told.status, status);
    QCOMPARE(told.body, body);
    // Without a body no progress may be signalled; otherwise the last progress equals the whole
    // body received.
    QCOMPARE(told.lastProgress, body.isEmpty() ? -1 : qint64(body.size()));
    QTEST(told.end, "end");
    QTEST(told.unanswered, "unanswered");
}

void TestHttpReply::requestIsSentAsQtSendsIt_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("GET") << QByteArray("GET") << QByteArray();
    // Already percent-encoded; it must arrive byte for byte and not be encoded a second time.
    QTest::newRow("POST") << QByteArray("POST") << QByteArray("a=1&b=%E5%BC%A0");
    QTest::newRow("PUT, body sent once") << QByteArray("PUT") << QByteArray("name=x");
    QTest::newRow("PUT, empty body") << QByteArray("PUT") << QByteArray();
    // clang-format on
}

void TestHttpReply::requestIsSentAsQtSendsIt()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, body);
    TestHttpServer server;
    serverBaseUrl = server.baseUrl();
    HttpAccessManager manager;
    QNetworkReply *reply = nullptr;
    if (method == "GET")
        reply = serviceRequest::get(manager, endpoint::getClientInfo, "?token=t");
    else if (method == "POST")
        reply = serviceRequest::sendForm(
            manager, serviceRequest::FormMethod::Post, endpoint::getClientInfo, body);
    else
        reply = serviceRequest::sendFormOnce(
            manager, serviceRequest::FormMethod::Put, endpoint::getClientInfo, body);
    QCOMPARE(watch(reply).error, QNetworkReply::NoError);
    // Exactly one request may reach the server, so nothing was sent twice.
    QCOMPARE(server.requests().size(), 1);
    const RecordedRequest request = server.requests().first();
    QCOMPARE(request.method, method);
    QCOMPARE(request.header("host"), serverBaseUrl.mid(int(qstrlen("http://"))));
    QCOMPARE(request.header("connection"), QByteArray("close"));
    // A GET has no body, so it must not describe one.
    if (method == "GET") {
        QVERIFY(!request.headers.contains("content-length"));
        QVERIFY(!request.headers.contains("content-type"));
        return;
    }
    QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    // For the empty PUT this asks for an explicit length of 0, not a missing field.
    QCOMPARE(request.header("content-length"), QByteArray::number(body.size()));
    QCOMPARE(request.body, body);
}

void TestHttpReply::abortEndsTheReplyOnce_data()
{
    // clang-format off
    QTest::addColumn<bool>("started"); // the request had reached the server
    QTest::newRow("in flight") << true;
    QTest::newRow("before it starts") << false;
    // clang-format on
}

// Aborted, a reply ends at once, once, and gives its connection or its place in the queue to
// the requests after it.
void TestHttpReply::abortEndsTheReplyOnce()
{
    QFETCH(bool, started);
    TestHttpServer server;
    // The server takes requests but leaves them unanswered, so they stay in flight until aborted.
    server.setHolding(true);
    serverBaseUrl = server.baseUrl();
    HttpAccessManager manager;
    int managerFinished = 0;
    connect(&manager, &QNetworkAccessManager::finished, this, [&] { ++managerFinished; });
    QList<QNetworkReply *> replies;
    // As many requests as there are connections to one peer. If an abort kept its place, the
    // request made at the end of this test could never start.
    for (int i = 0; i < HttpAccessManager::connectionsPerPeer; ++i)
        replies << serviceRequest::get(manager, endpoint::getClientInfo, "?token=t");
    QNetworkReply *reply = replies.first();
    int finished = 0;
    int errors = 0;
    connect(reply, &QNetworkReply::finished, this, [&] { ++finished; });
    connect(reply, &QNetworkReply::errorOccurred, this, [&] { ++errors; });
    // In the other row the event loop has not run since the requests were made, so none of them
    // has left yet.
    if (started)
        QVERIFY(server.waitFor(endpoint::getClientInfo, replies.size()));
    for (QNetworkReply *each : qAsConst(replies))
        each->abort();
    // Checked before the event loop runs again: abort() has to emit its signals itself, not queue
    // them.
    QCOMPARE(finished, 1);
    QCOMPARE(errors, 1);
    QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
    QVERIFY(reply->isFinished());
    // A second abort and an answer that comes too late must change nothing. The wait gives a stray
    // signal time to be counted.
    reply->abort();
    server.answerHeld(0, "{}");
    QTest::qWait(50);
    QCOMPARE(finished, 1);
    // The manager has to report every aborted reply once too, not only the one watched here.
    QCOMPARE(managerFinished, replies.size());
    QCOMPARE(reply->bytesAvailable(), 0);
    // Requests aborted before they started must never reach the server, even after the wait above.
    QCOMPARE(server.requests().size(), started ? replies.size() : 0);

    // The next request goes through; once it is over, an abort changes nothing.
    server.setHolding(false);
    QNetworkReply *answered = serviceRequest::get(manager, endpoint::getClientInfo, "?token=t");
    QTRY_VERIFY(answered->isFinished());
    // The body is still unread at this point, and the abort may neither drop it nor turn the
    // success into an error.
    answered->abort();
    QCOMPARE(answered->error(), QNetworkReply::NoError);
    QCOMPARE(answered->readAll(), QByteArray("{}"));
}

// A reply whose read buffer fills stops reading until its reader takes from it, then goes on,
// and a body that runs to the close is whole even when the close comes while it waits.
void TestHttpReply::fullReadBufferWaitsForTheReader_data()
{
    // clang-format off
    QTest::addColumn<qint64>("bufferBytes");
    QTest::newRow("smaller than a read") << qint64(4096);
    // The connection then holds several reads' worth when it closes.
    QTest::newRow("larger than a read") << qint64(256 * 1024);
    // clang-format on
}

void TestHttpReply::fullReadBufferWaitsForTheReader()
{
    QFETCH(qint64, bufferBytes);
    TestHttpServer server;
    // Without a declared length only the close ends the body, so bytes lost at the close would not
    // be noticed as a cut.
    server.setLengthDeclared(false);
    serverBaseUrl = server.baseUrl();
    QByteArray body;
    // Counting numbers make every stretch of the body different, so a lost, repeated or swapped
    // piece fails the comparison. At 1 MiB the body is larger than both buffer sizes.
    for (int i = 0; body.size() < 1024 * 1024; ++i)
        body += QByteArray::number(i) + ' ';
    server.queueReply(endpoint::getClientInfo, body);
    HttpAccessManager manager;
    QNetworkReply *reply = serviceRequest::get(manager, endpoint::getClientInfo, "?token=t");
    // Set before the event loop runs, so the limit is in force before the first body byte arrives.
    reply->setReadBufferSize(bufferBytes);
    // A slow reader: a piece at a time, not on every readyRead.
    QByteArray read;
    // The limits checked at the end are 73728 bytes for the small buffer and 589824 for the large
    // one. Both are below the 1 MiB body, so buffering all of it would be noticed.
    qint64 mostBuffered = 0;
    QTimer reader;
    connect(&reader, &QTimer::timeout, this, [&] {
        // Measured before the read, when the buffer is at its fullest for this tick.
        mostBuffered = qMax(mostBuffered, reply->bytesAvailable());
        read += reply->read(16 * 1024);
    });
    reader.start(1);
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
    // A reply may finish with bytes still in its buffer; these belong to the body as well.
    read += reply->readAll();
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(read, body);
    // Past the bound, at most the connection's own buffer (as large) and one read more.
    QVERIFY2(mostBuffered <= 2 * bufferBytes + 64 * 1024, QByteArray::number(mostBuffered));
}

// As Qt's own stack does, a burst of requests to one service opens a few connections at a
// time; the others wait their turn.
void TestHttpReply::connectionsToOneHostAreBounded()
{
    TestHttpServer server;
    server.setHolding(true);
    serverBaseUrl = server.baseUrl();
    HttpAccessManager manager;
    // Three more than may be open at once, so some have to wait.
    const int requests = HttpAccessManager::connectionsPerPeer + 3;
    int finished = 0;
    connect(&manager, &QNetworkAccessManager::finished, this, [&](QNetworkReply *reply) {
        // A failed comparison returns from the lambda only, so that reply is not counted and the
        // final count falls short too.
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        ++finished;
    });
    for (int i = 0; i < requests; ++i)
        serviceRequest::get(manager, endpoint::getClientInfo, "?n=" + QByteArray::number(i));
    QVERIFY(server.waitFor(endpoint::getClientInfo, HttpAccessManager::connectionsPerPeer));
    // Time for a connection over the limit to appear, if one were opened.
    QTest::qWait(100);
    QCOMPARE(server.heldCount(), HttpAccessManager::connectionsPerPeer);
    // Each answer lets the next waiting request through, in the order they were sent.
    server.answerHeld(0, "{}");
    // The requests are numbered from 0, so the first one that had to wait carries the number
    // connectionsPerPeer. With a limit of 4 that would be n=4, the fifth request.
    QVERIFY(server.waitFor(endpoint::getClientInfo, HttpAccessManager::connectionsPerPeer + 1));
    QCOMPARE(server.requests().last().target,
        "/getclientinfo?n=" + QByteArray::number(HttpAccessManager::connectionsPerPeer));
    // Number 0 is answered already. heldCount() does not fall as answers go out: for the last i it
    // has to reach the full number of requests, so an index keeps its meaning.
    for (int i = 1; i < requests; ++i) {
        // Each answer frees a connection, and the next request needs the event loop to arrive
        // before it can be answered.
        QTRY_VERIFY(server.heldCount() > i);
        server.answerHeld(i, "{}");
    }
    QTRY_COMPARE(finished, requests);
}

QTEST_GUILESS_MAIN(TestHttpReply)
#include "tst_httpreply.moc"
