#ifndef VESKAR_ADMINGATE_H
#define VESKAR_ADMINGATE_H

#include <QString>

// Who may use /dev/: besides a loopback peer, a request must name the service itself as its
// Host, so a page that rebinds its own name to 127.0.0.1 cannot read it, and a POST that carries
// an Origin must come from the service's own pages, so another site cannot post forms to it.
class AdminGate
{
public:
    // The port the service listens on.
    explicit AdminGate(int port = 0);

    bool hostAllowed(const QString &host) const;
    // An absent Origin (a tool, not a browser) is allowed.
    bool originAllowed(const QString &origin) const;

private:
    int m_port;
};

#endif // VESKAR_ADMINGATE_H
