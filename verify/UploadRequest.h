#ifndef VESKAR_UPLOADREQUEST_H
#define VESKAR_UPLOADREQUEST_H

#include <QByteArray>
#include <QString>

// One verification request: the service path and the form body, byte for byte. Every value is
// percent-encoded except the machine code, which is the client's own 32 hexadecimal digits.
struct UploadRequest
{
    QByteArray path; // empty: the type is none of the three, nothing is to be sent
    QByteArray body;

    // A VerificationType (the QR-code customer's is a photo update), for the five strings of
    // the identity record starting at `fields` (see UploadFields.h).
    static UploadRequest build(
        int type, const QString *fields, const QByteArray &token, const char *machineCode);
};

#endif // VESKAR_UPLOADREQUEST_H
