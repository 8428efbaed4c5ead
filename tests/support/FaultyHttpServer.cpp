/*
 * Accepts loopback connections, gathers each request until its headers are complete, counts it,
 * and then applies the one fault chosen at construction. accept() ties each socket to readFrom(),
 * which passes it to fail() once. Partial requests are held per socket, so several connections can
 * be open at a time.
 */
#include "tests/support/FaultyHttpServer.h"

#include <QTcpSocket>
#include <QTest>

#include <sys/socket.h>

namespace {

// Closing with a zero linger time sends a reset instead of an orderly end.
void reset(QTcpSocket *socket)
{
    const linger now { 1, 0 };
    setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
    socket->abort();
}

} // namespace

FaultyHttpServer::FaultyHttpServer(Fault fault, QObject *parent)
    : QObject(parent)
    , fault(fault)
{
    connect(&server, &QTcpServer::newConnection, this, &FaultyHttpServer::accept);
    server.listen(QHostAddress::LocalHost, 0);
}

QByteArray FaultyHttpServer::baseUrl() const
{
    return "http://127.0.0.1:" + QByteArray::number(server.serverPort());
}

bool FaultyHttpServer::waitForRequests(int n, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return seen >= n; }, timeoutMs);
}

void FaultyHttpServer::accept()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        socket->setParent(this); // a connection that is never answered stays open until the end
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void FaultyHttpServer::readFrom(QTcpSocket *socket)
{
    // The headers are enough: what follows is never answered properly anyway.
    QByteArray &buffer = pending[socket];
    buffer += socket->readAll();
    // A request can arrive in pieces; only the blank line after the headers makes it count.
    if (!buffer.contains("\r\n\r\n"))
        return;
    // This ends the life of `buffer`, which refers into the hash.
    pending.remove(socket);
    // Without this, a body arriving later would start a new entry, and a blank line in it would
    // count as another request.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    ++seen;
    fail(socket);
}

void FaultyHttpServer::fail(QTcpSocket *socket)
{
    switch (fault) {
    case Fault::CloseAtOnce:
        socket->disconnectFromHost();
        break;
    case Fault::ResetHalfway:
        // The answer announces 400 bytes of body but carries 43, so the client is still waiting
        // for the rest when the reset comes.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                      "Content-Length: 400\r\n\r\n{\"path\":\"/checkclientqrcode\",\"flag\":1,\"errC");
        // abort() throws away unsent data, so the bytes are handed to the system first.
        socket->flush();
        reset(socket);
        break;
    case Fault::NeverAnswer:
        break;
    }
}
