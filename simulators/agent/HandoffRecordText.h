#ifndef VESKAR_HANDOFFRECORDTEXT_H
#define VESKAR_HANDOFFRECORDTEXT_H

#include <QByteArray>
#include <QJsonObject>

// How the agent reports one message it received: every field of the 1066-byte record decoded
// as the billing agent reads it (GBK texts up to their first zero byte, little-endian integers),
// whether every other byte is zero, and the raw bytes in hex. Written independently of the
// client's record builder, so the two check each other.
namespace handoffRecordText {

QJsonObject describe(quint32 dwData, const QByteArray &record);

// Prints one line on standard output and flushes it: what the agent reports.
void printLine(const QByteArray &line);
// The description of one record as one compact JSON line.
void printRecord(quint32 dwData, const QByteArray &record);

} // namespace handoffRecordText

#endif // VESKAR_HANDOFFRECORDTEXT_H
