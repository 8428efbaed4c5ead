#ifndef VESKAR_AGENTWINDOW_H
#define VESKAR_AGENTWINDOW_H

#include <QString>

#include <optional>

// The Windows billing agent's stand-in: a hidden top-level window titled like the agent's, which
// prints one JSON line per WM_COPYDATA record and answers each with `result`, or never returns
// from the message when `result` is empty (an agent that hangs). Its messages arrive through
// the event loop of the thread that made it.
class AgentWindow
{
public:
    explicit AgentWindow(std::optional<quint32> result);
    ~AgentWindow();
    AgentWindow(const AgentWindow &) = delete;
    AgentWindow &operator=(const AgentWindow &) = delete;

    // False, with the reason on standard error, when the window cannot be made.
    bool listen(const QString &title);

    std::optional<quint32> result;

private:
    void *m_window = nullptr;
};

#endif // VESKAR_AGENTWINDOW_H
