#ifndef VESKAR_CARDRECORD_H
#define VESKAR_CARDRECORD_H

#include <QString>

// The nine text buffers the reader library fills, with the sizes in bytes its callers provide.
// A library may fill a buffer to the brim without a terminating zero; readers of a buffer stop
// at its size.
struct CardTextBuffers
{
    char name[31] = {};
    char gender[6] = {};
    char folk[11] = {};
    char birthDay[9] = {};
    char code[19] = {};
    char address[71] = {};
    char agency[31] = {};
    char expireStart[9] = {};
    char expireEnd[9] = {};
};

// One card read as the reader thread and the F5 read hand it to the main window.
struct CardRecord
{
    QString name;
    QString gender;
    QString folk;
    QString birthDay;
    QString code;
    QString address;
    QString agency;
    QString expireStart;
    QString expireEnd;
    // The holder's photo as base64 text, always empty: the reader library hands the photo over
    // only as photo.bmp, which the flow loads itself for a card verification. The alternative
    // capture (model/wzytj=1) takes its card photo from here alone, so in that mode the card
    // photo label stays empty and the request carries an empty zp1.
    QString photo;

    // Calls `f` with the ten strings in record order, as UpdateUserInfo and update_info take them.
    template <typename F> void passTo(F &&f) const
    {
        f(name, gender, folk, birthDay, code, address, agency, expireStart, expireEnd, photo);
    }
};

// The record of the card texts, decoded from the ANSI code page; the photo field stays empty.
CardRecord cardRecordFrom(const CardTextBuffers &texts);

// The nine labelled lines "Name=" ... "ExpireEnd=", each with its buffer's text decoded as in
// the record (consoleLine writes it in the locale's encoding, on Windows the buffer's bytes).
void writeCardTextLines(const CardTextBuffers &texts);

#endif // VESKAR_CARDRECORD_H
