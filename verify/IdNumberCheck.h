#ifndef VESKAR_IDNUMBERCHECK_H
#define VESKAR_IDNUMBERCHECK_H

#include <QString>

// The check character rule of the 18-character resident identity number (GB 11643, ISO 7064
// MOD 11-2). The first 17 characters count with their Unicode digit value, so full-width digits
// count too; the 18th must be the plain check character: an ASCII digit or an upper-case X.
bool checkIdNumber(QString number);

#endif // VESKAR_IDNUMBERCHECK_H
