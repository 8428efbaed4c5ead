/*
 * Listens on a loopback port the system picks and gathers what its connections send in one buffer,
 * writing nothing back.
 */
#include "tests/support/SilentHttpServer.h"

#include <QTcpSocket>

SilentHttpServer::SilentHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = server.nextPendingConnection())
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { bytes += socket->readAll(); });
    });
    server.listen(QHostAddress::LocalHost, 0);
}

QByteArray SilentHttpServer::baseUrl() const
{
    return "http://127.0.0.1:" + QByteArray::number(server.serverPort());
}

QTcpSocket *SilentHttpServer::connection() const
{
    // Accepted sockets are children of the QTcpServer, so they can be found there.
    return server.findChild<QTcpSocket *>();
}
