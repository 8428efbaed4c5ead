#ifndef VESKAR_AGENTCHANNELWINDOWS_H
#define VESKAR_AGENTCHANNELWINDOWS_H

#include "platform/AgentChannel.h"

#include <QtGlobal>

// The billing agent's window, found by its title; a record goes to it as WM_COPYDATA with the
// tag as dwData. The send waits on a thread of its own while the event loop runs here, and
// SendMessageTimeoutW ends it when the agent hangs or the bound passes.
class AgentChannelWindows : public AgentChannel
{
public:
    explicit AgentChannelWindows(int timeoutMs);

    // Only a window of this user's programs (or of an administrator's) gets a customer's
    // identity: any program can make a window with the agent's title.
    bool open(const QString &name) override;
    std::optional<quint32> send(quint32 tag, const QByteArray &record) override;

private:
    quintptr m_window = 0;
    int m_timeoutMs;
};

#endif // VESKAR_AGENTCHANNELWINDOWS_H
