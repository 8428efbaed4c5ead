/*
 * Decodes the reader's text buffers from the ANSI code page, for the record and for the console
 * lines. Both go through textOf, so they show the same text.
 */
#include "capture/card/CardRecord.h"

#include "core/ConsoleLine.h"
#include "platform/AnsiCodePage.h"

#include <QByteArray>
#include <QTextCodec>

namespace {

// Taking the array by reference keeps its size known, so a name buffer without a zero gives 31
// bytes and no read past its end.
template <size_t size> QByteArray bytesOf(const char (&buffer)[size])
{
    return QByteArray(buffer, int(qstrnlen(buffer, size)));
}

template <size_t size> QString textOf(const char (&buffer)[size])
{
    static QTextCodec *const codePage = ansiCodePage();
    return codePage->toUnicode(bytesOf(buffer));
}

} // namespace

CardRecord cardRecordFrom(const CardTextBuffers &texts)
{
    // The values go by position: two swapped strings would still compile but land in the wrong
    // fields.
    return CardRecord { textOf(texts.name), textOf(texts.gender), textOf(texts.folk),
        textOf(texts.birthDay), textOf(texts.code), textOf(texts.address), textOf(texts.agency),
        textOf(texts.expireStart), textOf(texts.expireEnd), QString() };
}

void writeCardTextLines(const CardTextBuffers &texts)
{
    consoleLine("Name=", textOf(texts.name));
    consoleLine("Gender=", textOf(texts.gender));
    consoleLine("Folk=", textOf(texts.folk));
    consoleLine("BirthDay=", textOf(texts.birthDay));
    consoleLine("Code=", textOf(texts.code));
    consoleLine("Address=", textOf(texts.address));
    consoleLine("Agency=", textOf(texts.agency));
    consoleLine("ExpireStart=", textOf(texts.expireStart));
    consoleLine("ExpireEnd=", textOf(texts.expireEnd));
}
