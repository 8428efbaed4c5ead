/*
 * Carries one request at a time over a local socket, waiting for each step in a nested event loop.
 * open() must succeed before send(), and both rest on waitFor(), which ends on success,
 * disconnection or the time limit. Since other events are handled during a wait, code elsewhere in
 * the program can run before either call returns.
 */
#include "capture/AgentChannel.h"

#include "app/ConsoleLine.h"
#include "platform/LocalPeer.h"

#include <QEventLoop>
#include <QTimer>
#include <QtEndian>

namespace {

const int answerSize = 4;

QByteArray littleEndian(quint32 value)
{
    QByteArray bytes(sizeof value, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

} // namespace

AgentChannel::AgentChannel(int timeoutMs)
    : timeoutMs(timeoutMs)
{
}

bool AgentChannel::open(const QString &name)
{
    socket.connectToServer(name);
    if (!waitFor([this] { return socket.state() == QLocalSocket::ConnectedState; }))
        return false;
    // Any program can listen under the agent's name first; a customer's identity goes only to
    // one of this user or of the administrator.
    if (!localPeerIsTrusted(socket.socketDescriptor())) {
        consoleLine("agent of another user refused=", socket.fullServerName());
        socket.abort();
        return false;
    }
    return true;
}

std::optional<quint32> AgentChannel::send(quint32 tag, const QByteArray &record)
{
    // Tag 1 with a 3-byte record goes out as 01 00 00 00 03 00 00 00, then the 3 bytes.
    socket.write(littleEndian(tag) + littleEndian(quint32(record.size())) + record);
    if (!waitFor([this] { return socket.bytesAvailable() >= answerSize; })) {
        if (socket.state() == QLocalSocket::ConnectedState)
            consoleLine("agent did not answer in ms=", qint64(timeoutMs));
        else
            consoleLine("agent closed the connection without an answer");
        // On an open connection, a late answer could otherwise be read as the answer to the next
        // record.
        socket.abort();
        return std::nullopt;
    }
    return qFromLittleEndian<quint32>(socket.read(answerSize).constData());
}

bool AgentChannel::waitFor(const std::function<bool()> &done)
{
    // The signal may already have been emitted, and the loop would then wait out the whole time
    // limit.
    if (done() || socket.state() == QLocalSocket::UnconnectedState)
        return done();
    QEventLoop loop;
    const auto check = [&] {
        if (done() || socket.state() == QLocalSocket::UnconnectedState)
            loop.quit();
    };
    QObject::connect(&socket, &QLocalSocket::connected, &loop, check);
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, check);
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, check);
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, check);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // Asked again, because an answer can arrive together with the disconnection.
    return done();
}
