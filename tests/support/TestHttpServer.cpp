/*
 * Runs a small HTTP server on the test's own event loop. Bytes from each connection gather in a
 * buffer of its own until a request is whole; it is then recorded and either held, failed or
 * answered, in that order of precedence. Answers come from the raw queue of the path, then its
 * queue of bodies, then the default body. The waiting methods must run the event loop, because the
 * server cannot receive anything while the test's thread is blocked.
 */
#include "tests/support/TestHttpServer.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTest>

#include <functional>

#ifdef _WIN32
#include <winsock2.h>
using NativeSocket = SOCKET;
#else
#include <sys/socket.h>
using NativeSocket = int;
#endif

namespace {

// Closing with a zero linger time sends a reset instead of an orderly end.
void reset(QTcpSocket *socket)
{
    const linger now { 1, 0 };
    ::setsockopt(NativeSocket(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER,
        reinterpret_cast<const char *>(&now), sizeof now);
    // Must follow the linger setting, as abort() closes the descriptor.
    socket->abort();
}

// Splits a complete request off the front of `buffer`; false while it is still incomplete.
bool takeRequest(QByteArray &buffer, RecordedRequest &request)
{
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(
                lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // Without a Content-Length header the value is empty and toInt() gives 0, so the request ends
    // at its blank line.
    const int length = request.header("content-length").toInt();
    // For "POST /a HTTP/1.1" with "Content-Length: 2" as its only header, headerEnd is 35, the
    // body starts at 39 and the request is whole at 41 bytes.
    const int bodyStart = headerEnd + 4;
    // Nothing has been cut from the buffer yet, so the next read parses again from the start.
    if (buffer.size() < bodyStart + length)
        return false;
    request.body = buffer.mid(bodyStart, length);
    buffer.remove(0, bodyStart + length);
    return true;
}

// Runs the event loop in steps of 10 ms until `done` holds; false on time-out. The rest of the
// step after the request came lets the client go on with its answer, which the suites count on.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(10);
    // Asked again, as the last step may have met the condition just when the time ran out.
    return done();
}

} // namespace

QByteArray RecordedRequest::path() const
{
    const int query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

QByteArray RecordedRequest::header(const char *name) const
{
    // Names are stored in lower case, so any spelling finds them; a missing header gives an empty
    // value.
    return headers.value(QByteArray(name).toLower());
}

TestHttpServer::TestHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&server, &QTcpServer::newConnection, this, &TestHttpServer::accept);
    server.listen(QHostAddress::LocalHost, 0);
}

QByteArray TestHttpServer::baseUrl() const
{
    return "http://127.0.0.1:" + QByteArray::number(server.serverPort());
}

void TestHttpServer::queueReply(const QByteArray &path, const QByteArray &body)
{
    queued[path].enqueue(body);
}

void TestHttpServer::queueRawAnswer(const QByteArray &path, const QByteArray &bytes)
{
    rawQueued[path].enqueue(bytes);
}

void TestHttpServer::setDefaultReply(const QByteArray &body)
{
    defaultReply = body;
}

QList<RecordedRequest> TestHttpServer::requestsTo(const QByteArray &path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : received) {
        if (request.path() == path)
            matching.append(request);
    }
    return matching;
}

bool TestHttpServer::waitFor(const QByteArray &path, int n, int timeoutMs) const
{
    return waitUntil([&] { return count(path) >= n; }, timeoutMs);
}

bool TestHttpServer::waitForRequests(int n, int timeoutMs) const
{
    return waitUntil([&] { return received.size() >= n; }, timeoutMs);
}

quint16 TestHttpServer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void TestHttpServer::accept()
{
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The buffer is keyed by the socket's address, so it goes before the socket is
            // deleted.
            pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void TestHttpServer::readFrom(QTcpSocket *socket)
{
    QByteArray &buffer = pending[socket];
    buffer += socket->readAll();
    RecordedRequest request;
    if (!takeRequest(buffer, request))
        return;
    received.append(request);
    if (holding)
        held.append(socket);
    else if (fault != Fault::None)
        fail(socket);
    else
        answer(socket, request);
}

void TestHttpServer::answerHeld(int index, const QByteArray &body)
{
    // Answered requests stay in the list, so an index keeps its meaning. The QPointer is null once
    // the socket is deleted, and value() gives null for an index out of range; in both cases
    // nothing is sent.
    if (QTcpSocket *socket = held.value(index))
        reply(socket, body);
}

bool TestHttpServer::heldOpen(int index) const
{
    const QTcpSocket *socket = held.value(index);
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

void TestHttpServer::answer(QTcpSocket *socket, const RecordedRequest &request)
{
    QQueue<QByteArray> &raw = rawQueued[request.path()];
    if (!raw.isEmpty()) {
        socket->write(raw.dequeue());
        socket->disconnectFromHost();
        return;
    }
    QQueue<QByteArray> &bodies = queued[request.path()];
    reply(socket, bodies.isEmpty() ? defaultReply : bodies.dequeue());
}

void TestHttpServer::reply(QTcpSocket *socket, const QByteArray &body) const
{
    const QByteArray length = lengthDeclared
        ? "Content-Length: " + QByteArray::number(body.size()) + "\r\n"
        : QByteArray();
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n" + length
        + "Connection: close\r\n\r\n" + body);
    // disconnectFromHost() first sends what is still buffered.
    socket->disconnectFromHost();
}

void TestHttpServer::fail(QTcpSocket *socket) const
{
    if (fault == Fault::ResetHalfway) {
        // Only 43 of the 400 announced body bytes are sent, so the client is left expecting the
        // rest.
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
            "Content-Length: 400\r\n\r\n{\"path\":\"/checkclientqrcode\",\"flag\":1,\"errC");
        // Passes the bytes to the system now, since abort() would drop those still in Qt's buffer.
        socket->flush();
        reset(socket);
    } else {
        socket->disconnectFromHost();
    }
}
