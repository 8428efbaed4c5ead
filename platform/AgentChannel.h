#ifndef VESKAR_AGENTCHANNEL_H
#define VESKAR_AGENTCHANNEL_H

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// The way to the café's billing agent, found by its window title. Every wait is bounded, so a
// hung agent costs at most the bound and the window keeps painting.
class AgentChannel
{
public:
    static constexpr int defaultTimeoutMs = 5000;

    virtual ~AgentChannel() = default;

    // False when no agent of that name is there, or when the one that is runs as another user
    // (then a line is written).
    virtual bool open(const QString &name) = 0;
    // The agent's answer to one record with `tag`; nothing when it does not answer within the
    // bound (then a line is written) or goes away.
    virtual std::optional<quint32> send(quint32 tag, const QByteArray &record) = 0;
};

std::unique_ptr<AgentChannel> createAgentChannel(int timeoutMs = AgentChannel::defaultTimeoutMs);

#endif // VESKAR_AGENTCHANNEL_H
