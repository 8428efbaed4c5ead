#ifndef VESKAR_LOCALTIMETEXT_H
#define VESKAR_LOCALTIMETEXT_H

#include <QString>

#include <mutex>

// The local time as records keep it ("yyyy-MM-dd hh:mm:ss"), worked out once a second: each
// conversion asks the system's time zone under a lock all threads share, and verifications
// come in thousands a second.
class LocalTimeText
{
public:
    QString now();

private:
    std::mutex m_mutex;
    qint64 m_second = -1;
    QString m_text;
};

#endif // VESKAR_LOCALTIMETEXT_H
