#ifndef VESKAR_IDNUMBER_H
#define VESKAR_IDNUMBER_H

#include <QString>

// The 18-character resident identity number and its ISO 7064 MOD 11-2 check character. The same
// rule as the client's manual entry: the first 17 characters count with their Unicode digit value,
// the last must be an ASCII digit or an upper-case X.
class IdNumber
{
public:
    static bool isValid(const QString &number);
    // The check character the first 17 digits call for, or a null character when they are not
    // digits.
    static QChar checkCharacter(const QString &first17);
};

#endif // VESKAR_IDNUMBER_H
