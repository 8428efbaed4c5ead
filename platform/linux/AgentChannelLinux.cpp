/*
 * Sends tagged records to a server on this computer and waits for each answer in a nested event
 * loop. open() must succeed before send(), and both wait through waitFor(), which ends on success,
 * disconnection or the time-out. An aborted socket makes later sends return nothing at once.
 */
#include "platform/linux/AgentChannelLinux.h"

#include "core/ConsoleLine.h"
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

AgentChannelLinux::AgentChannelLinux(int timeoutMs)
    : timeoutMs(timeoutMs)
{
}

bool AgentChannelLinux::open(const QString &name)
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

std::optional<quint32> AgentChannelLinux::send(quint32 tag, const QByteArray &record)
{
    // A record of 10 bytes goes out as 18: four of tag, four of size, then the record.
    socket.write(littleEndian(tag) + littleEndian(quint32(record.size())) + record);
    if (!waitFor([this] { return socket.bytesAvailable() >= answerSize; })) {
        if (socket.state() == QLocalSocket::ConnectedState)
            consoleLine("agent did not answer in ms=", qint64(timeoutMs));
        else
            consoleLine("agent closed the connection without an answer");
        // Answers carry no tag, so a late one left on an open connection would be taken for the
        // next request's.
        socket.abort();
        return std::nullopt;
    }
    return qFromLittleEndian<quint32>(socket.read(answerSize).constData());
}

bool AgentChannelLinux::waitFor(const std::function<bool()> &done)
{
    // The state may be reached before any signal is connected, and then nothing but the timer
    // would end the loop.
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
    // The loop is the context of the timer and the connections, so none of them outlives this
    // call.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

std::unique_ptr<AgentChannel> createAgentChannel(int timeoutMs)
{
    return std::make_unique<AgentChannelLinux>(timeoutMs);
}
