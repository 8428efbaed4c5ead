#include "capture/handoff/AgentRecord.h"

#include "platform/AnsiCodePage.h"

#include <QTextCodec>
#include <QtEndian>

#include <cstring>

namespace {

struct Field
{
    int offset;
    int size;
};

const Field nameField { 0, 20 };
const Field idNumberField { 24, 20 };
const Field cardPhotoField { 164, 256 };
const Field livePhotoField { 420, 256 };
// What the values at these offsets mean is the billing agent's; they are always the same.
const int kindOffset = 20;
const int kindValue = 11;
const int timeOffset = 676;
const int flagOffset = 1008;
const int flagValue = 1;

// Length of the GBK character starting at `bytes[i]`: one byte below 0x81, four for the
// GB18030 sequences whose second byte is a digit, two otherwise.
int characterLength(const QByteArray &bytes, int i)
{
    if (uchar(bytes[i]) < 0x81 || i + 1 >= bytes.size())
        return 1;
    const uchar second = uchar(bytes[i + 1]);
    return second >= 0x30 && second <= 0x39 ? 4 : 2;
}

QByteArray gbkWithin(const QString &text, int capacity)
{
    const QByteArray bytes = ansiCodePage()->fromUnicode(text);
    int end = 0;
    while (end < bytes.size() && end + characterLength(bytes, end) <= capacity)
        end += characterLength(bytes, end);
    return bytes.left(end);
}

void putText(QByteArray &record, Field field, const QString &text)
{
    const QByteArray bytes = gbkWithin(text, field.size);
    std::memcpy(record.data() + field.offset, bytes.constData(), size_t(bytes.size()));
}

void putInt(QByteArray &record, int offset, quint32 value)
{
    // Through replace, not a store through data(): GCC with AddressSanitizer takes that store for
    // one past the array's header.
    char bytes[sizeof value];
    qToLittleEndian(value, bytes);
    record.replace(offset, int(sizeof bytes), bytes, int(sizeof bytes));
}

} // namespace

QByteArray AgentRecord::bytes() const
{
    QByteArray record(size, '\0');
    putText(record, nameField, name);
    putInt(record, kindOffset, kindValue);
    putText(record, idNumberField, idNumber);
    putText(record, cardPhotoField, cardPhotoPath);
    putText(record, livePhotoField, livePhotoPath);
    putInt(record, timeOffset, quint32(time));
    putInt(record, flagOffset, flagValue);
    return record;
}
