/*
 * Turns one record into a JSON object driven by two tables of field offsets, then writes it as a
 * single flushed line. While decoding, it marks the bytes each field accounts for, and a last pass
 * checks that the unmarked ones are zero.
 */
#include "simulators/agent/HandoffRecordText.h"

#include <QJsonDocument>
#include <QTextCodec>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The tables below are valid only for a record of exactly this size.
const int recordSize = 1066;

struct TextField
{
    const char *key;
    int offset;
    int size;
};

struct IntField
{
    const char *key;
    int offset;
};

const TextField textFields[] = {
    { "name", 0, 20 },
    { "idNumber", 24, 20 },
    { "cardPhotoPath", 164, 256 },
    { "livePhotoPath", 420, 256 },
};

const IntField intFields[] = {
    { "value20", 20 },
    { "time", 676 },
    { "value1008", 1008 },
};

} // namespace

namespace handoffRecordText {

QJsonObject describe(quint32 dwData, const QByteArray &record)
{
    QJsonObject line { { "dwData", qint64(dwData) }, { "cbData", record.size() },
        { "hex", QString::fromLatin1(record.toHex()) } };
    // A record of another length is reported with its hex and an error but not decoded, since the
    // field offsets could lie past its end.
    if (record.size() != recordSize) {
        line["error"]
            = QStringLiteral("record is %1 bytes, not %2").arg(record.size()).arg(recordSize);
        return line;
    }
    // Marks the bytes that carry something; every other byte must be zero.
    std::vector<bool> used(recordSize, false);
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    for (const TextField &field : textFields) {
        const QByteArray bytes = record.mid(field.offset, field.size);
        // Stops at the field's end when the text has no zero byte, so a full 20-byte name gives
        // 20.
        const int length = int(qstrnlen(bytes.constData(), uint(bytes.size())));
        line[field.key] = gbk->toUnicode(bytes.left(length));
        line[QLatin1String(field.key) + QLatin1String("Bytes")] = length;
        // Only the text itself is marked, not its terminator or the rest of the field: a two-byte
        // name marks bytes 0 and 1, so a stray value in byte 5 makes zeroElsewhere false.
        std::fill_n(used.begin() + field.offset, length, true);
    }
    for (const IntField &field : intFields) {
        // Widened to 64 bits so that values from 2147483648 up stay positive in the JSON.
        line[field.key] = qint64(qFromLittleEndian<quint32>(record.constData() + field.offset));
        std::fill_n(used.begin() + field.offset, 4, true);
    }
    bool zeroElsewhere = true;
    for (int i = 0; i < recordSize; ++i)
        zeroElsewhere = zeroElsewhere && (used[size_t(i)] || record[i] == '\0');
    line["zeroElsewhere"] = zeroElsewhere;
    return line;
}

void printLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void printRecord(quint32 dwData, const QByteArray &record)
{
    printLine(QJsonDocument(describe(dwData, record)).toJson(QJsonDocument::Compact));
}

} // namespace handoffRecordText
