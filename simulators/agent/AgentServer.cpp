/*
 * Accepts any number of local connections and cuts each byte stream into messages of an eight-byte
 * little-endian header and a body. Bytes wait in a buffer per socket until a whole message is
 * there; it is then printed and, if a result was given, answered with four little-endian bytes.
 */
#include "simulators/agent/AgentServer.h"

#include "simulators/agent/HandoffRecordText.h"

#include <QLocalSocket>
#include <QtEndian>

#include <cstdio>

namespace {

const int headerSize = 8; // dwData, cbData
// Far above the 1066 bytes of a record; a bigger message is garbage and drops the connection.
const quint32 largestMessage = 1 << 20;

// A socket file left by an agent that died: nobody accepts on it.
bool isStale(const QString &name)
{
    // A successful connection proves a live listener; a refusal, or a second without success,
    // counts as stale.
    QLocalSocket probe;
    probe.connectToServer(name);
    return !probe.waitForConnected(1000);
}

} // namespace

AgentServer::AgentServer(std::optional<quint32> result, QObject *parent)
    : QObject(parent)
    , result(result)
{
    connect(&server, &QLocalServer::newConnection, this, &AgentServer::accept);
}

bool AgentServer::listen(const QString &name)
{
    if (!server.listen(name) && server.serverError() == QAbstractSocket::AddressInUseError
        && isStale(name)) {
        // Only a name in use with nobody accepting is cleared, so a running agent keeps its
        // socket; the check below covers both attempts.
        QLocalServer::removeServer(name);
        server.listen(name);
    }
    if (!server.isListening()) {
        std::fprintf(stderr, "veskar-agent: cannot listen as %s: %s\n", qPrintable(name),
            qPrintable(server.errorString()));
        return false;
    }
    handoffRecordText::printLine("listening on " + server.fullServerName().toLocal8Bit());
    return true;
}

void AgentServer::accept()
{
    while (QLocalSocket *socket = server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void AgentServer::readFrom(QLocalSocket *socket)
{
    // Creates an empty buffer on the socket's first bytes.
    QByteArray &buffer = pending[socket];
    buffer += socket->readAll();
    // One read may bring several messages or part of one, so whole messages are taken until the
    // rest is too short.
    while (buffer.size() >= headerSize) {
        const quint32 dwData = qFromLittleEndian<quint32>(buffer.constData());
        const quint32 cbData = qFromLittleEndian<quint32>(buffer.constData() + 4);
        if (cbData > largestMessage) {
            // Aborting can run the disconnected handler, which removes the entry that buffer
            // refers to, so nothing may touch it afterwards.
            socket->abort();
            return;
        }
        if (quint32(buffer.size()) < headerSize + cbData)
            return;
        const QByteArray record = buffer.mid(headerSize, int(cbData));
        buffer.remove(0, headerSize + int(cbData));
        handoffRecordText::printRecord(dwData, record);
        if (result) {
            QByteArray answer(4, '\0');
            qToLittleEndian(*result, answer.data());
            socket->write(answer);
        }
    }
}
