#ifndef VESKAR_AGENTCHANNELLINUX_H
#define VESKAR_AGENTCHANNELLINUX_H

#include "platform/AgentChannel.h"

#include <QLocalSocket>

#include <functional>

// The connection to the café's billing agent: a local server named after the agent's window
// title. One message is the tag and the record's size (both uint32 little-endian), then the
// record; the agent answers with a uint32 little-endian result. Every wait runs the event loop
// and is bounded, so a hung agent costs at most the bound and the window keeps painting.
class AgentChannelLinux : public AgentChannel
{
public:
    explicit AgentChannelLinux(int timeoutMs);

    bool open(const QString &name) override;
    std::optional<quint32> send(quint32 tag, const QByteArray &record) override;

private:
    bool waitFor(const std::function<bool()> &done);

    QLocalSocket socket;
    int timeoutMs;
};

#endif // VESKAR_AGENTCHANNELLINUX_H
