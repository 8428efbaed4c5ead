#ifndef VESKAR_SERVICEOUTPUT_H
#define VESKAR_SERVICEOUTPUT_H

#include <QString>

// Standard output of the service: whole UTF-8 lines, flushed at once, from any thread.
class ServiceOutput
{
public:
    static void line(const QString &text);
};

#endif // VESKAR_SERVICEOUTPUT_H
