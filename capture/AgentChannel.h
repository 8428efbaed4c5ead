#ifndef VESKAR_AGENTCHANNEL_H
#define VESKAR_AGENTCHANNEL_H

#include <QByteArray>
#include <QLocalSocket>
#include <QString>

#include <functional>
#include <optional>

// The connection to the café's billing agent: a local server named after the agent's window
// title. One message is the tag and the record's size (both uint32 little-endian), then the
// record; the agent answers with a uint32 little-endian result. Every wait runs the event loop
// and is bounded, so a hung agent costs at most the bound and the window keeps painting.
class AgentChannel
{
public:
    static constexpr int defaultTimeoutMs = 5000;

    explicit AgentChannel(int timeoutMs = defaultTimeoutMs);

    // False when no agent of that name accepts the connection, or when the one that does runs
    // as another user (then a line is written).
    bool open(const QString &name);
    // The agent's answer, which acknowledges the record; nothing when it does not answer within
    // the bound (then the connection is dropped) or drops the connection first (a line is
    // written for either).
    std::optional<quint32> send(quint32 tag, const QByteArray &record);

private:
    bool waitFor(const std::function<bool()> &done);

    QLocalSocket socket;
    int timeoutMs;
};

#endif // VESKAR_AGENTCHANNEL_H
