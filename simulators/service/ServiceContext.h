#ifndef VESKAR_SERVICECONTEXT_H
#define VESKAR_SERVICECONTEXT_H

#include <QByteArray>

class DevDatabase;
class ForcedOutcome;
class RequestLog;
class SmsOutbox;

// What the endpoint groups share. Owned by DevServer's creator, outliving the server.
struct ServiceContext
{
    DevDatabase &database;
    SmsOutbox &sms;
    RequestLog &requests;
    ForcedOutcome &forced;
    QByteArray samplePhoto; // JPEG of a QR customer queued without a photo
};

#endif // VESKAR_SERVICECONTEXT_H
