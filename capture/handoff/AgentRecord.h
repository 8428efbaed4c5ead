#ifndef VESKAR_AGENTRECORD_H
#define VESKAR_AGENTRECORD_H

#include <QByteArray>
#include <QString>

// The record a passed verification hands to the billing agent: 1066 bytes, little-endian 32-bit
// integers, GBK texts from the first byte of their field. A text longer than its field is cut at
// a character boundary; one that fills the field has no terminating zero. Every byte not named
// here is zero.
struct AgentRecord
{
    static constexpr quint32 messageTag = 3153; // the message's dwData
    static constexpr int size = 1066;

    QString name;
    QString idNumber;
    QString cardPhotoPath; // empty leaves the field zero, as for a manual entry
    QString livePhotoPath;
    qint64 time = 0; // seconds since 1970-01-01 UTC; the low 32 bits are kept

    QByteArray bytes() const;
};

#endif // VESKAR_AGENTRECORD_H
