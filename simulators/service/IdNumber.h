#ifndef VESKAR_IDNUMBER_H
#define VESKAR_IDNUMBER_H

#include <QString>

// The 18-character resident identity number and its ISO 7064 MOD 11-2 check character: 17 ASCII
// digits, then an ASCII digit or an upper-case X. Other scripts' digits (full-width ones too)
// are refused, though they have a digit value: no real number holds them.
class IdNumber
{
public:
    static bool isValid(const QString &number);
    // The check character the first 17 digits call for, or a null character when they are not
    // ASCII digits.
    static QChar checkCharacter(const QString &first17);
};

#endif // VESKAR_IDNUMBER_H
