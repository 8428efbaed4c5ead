#ifndef VESKAR_SERVICEOUTPUT_H
#define VESKAR_SERVICEOUTPUT_H

#include <QByteArray>
#include <QString>

// Standard output of the service: whole UTF-8 lines, from any thread. Lines are queued and
// written by a thread of their own, so a reader that stops reading never holds up a request;
// while it does not read, lines past maxQueuedLines are dropped and counted.
class ServiceOutput
{
public:
    static const int maxQueuedLines = 10000;

    static void line(const QString &text);
    // The same for text that is UTF-8 already, such as a request line as it arrived.
    static void line(const QByteArray &utf8);
};

#endif // VESKAR_SERVICEOUTPUT_H
