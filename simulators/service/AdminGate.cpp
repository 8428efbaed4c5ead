/*
 * Checks the Host and Origin values against the loopback names and the listening port.
 * originAllowed strips the scheme and passes the rest to hostAllowed, so one rule covers both.
 */
#include "simulators/service/AdminGate.h"

#include <QStringList>

namespace {

const QStringList loopbackNames { "127.0.0.1", "localhost", "[::1]" };

} // namespace

AdminGate::AdminGate(int port)
    : m_port(port)
{
}

bool AdminGate::hostAllowed(const QString &host) const
{
    const int colon = host.lastIndexOf(':');
    // A colon inside brackets belongs to the IPv6 address: "[::1]:8080" splits into "[::1]" and
    // "8080", while "[::1]" has no port. With neither character, -1 > -1 is false.
    const bool hasPort = colon > host.lastIndexOf(']');
    const QString name = hasPort ? host.left(colon) : host;
    // Without a port a browser means 80.
    const QString port = hasPort ? host.mid(colon + 1) : QStringLiteral("80");
    return loopbackNames.contains(name, Qt::CaseInsensitive) && port == QString::number(m_port);
}

bool AdminGate::originAllowed(const QString &origin) const
{
    if (origin.isEmpty())
        return true;
    const QString scheme = QStringLiteral("http://");
    // An origin of "null" or one with https fails the scheme test.
    return origin.startsWith(scheme, Qt::CaseInsensitive) && hostAllowed(origin.mid(scheme.size()));
}
