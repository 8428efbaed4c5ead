/*
 * Turns the fixed-size text buffers of a card into a record of Unicode strings, decoding them as
 * GBK, or writes them out line by line with their bytes undecoded.
 */
#include "capture/CardRecord.h"

#include "app/ConsoleLine.h"

#include <QByteArray>
#include <QTextCodec>

namespace {

template <size_t size> QByteArray bytesOf(const char (&buffer)[size])
{
    // A buffer filled to its last byte has no terminator, so the buffer's size bounds the length.
    return QByteArray(buffer, int(qstrnlen(buffer, size)));
}

template <size_t size> QString textOf(const char (&buffer)[size])
{
    static QTextCodec *const gbk = QTextCodec::codecForName("GBK");
    return gbk->toUnicode(bytesOf(buffer));
}

} // namespace

CardRecord cardRecordFrom(const CardTextBuffers &texts)
{
    // The values are matched by position and must keep the order of CardRecord's fields; the last
    // one starts empty.
    return CardRecord { textOf(texts.name), textOf(texts.gender), textOf(texts.folk),
        textOf(texts.birthDay), textOf(texts.code), textOf(texts.address), textOf(texts.agency),
        textOf(texts.expireStart), textOf(texts.expireEnd), QString() };
}

void writeCardTextLines(const CardTextBuffers &texts)
{
    consoleLine("Name=", bytesOf(texts.name));
    consoleLine("Gender=", bytesOf(texts.gender));
    consoleLine("Folk=", bytesOf(texts.folk));
    consoleLine("BirthDay=", bytesOf(texts.birthDay));
    consoleLine("Code=", bytesOf(texts.code));
    consoleLine("Address=", bytesOf(texts.address));
    consoleLine("Agency=", bytesOf(texts.agency));
    consoleLine("ExpireStart=", bytesOf(texts.expireStart));
    consoleLine("ExpireEnd=", bytesOf(texts.expireEnd));
}
