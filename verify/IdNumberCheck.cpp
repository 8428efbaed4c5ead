/*
 * Checks an identity number's length, digits and check character, refusing at the first mismatch.
 */
#include "verify/IdNumberCheck.h"

namespace {

const int idNumberLength = 18;
const int weights[idNumberLength - 1] = { 7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2 };
// Indexed by the weighted sum modulo 11.
const char checkCharacters[] = "10X98765432";

} // namespace

bool checkIdNumber(QString number)
{
    if (number.size() != idNumberLength)
        return false;
    int sum = 0;
    for (int i = 0; i < idNumberLength - 1; ++i) {
        const int digit = number.at(i).digitValue();
        if (digit < 0)
            return false;
        sum += digit * weights[i];
    }
    // A sum of 167 leaves 2 modulo 11, so the last character must be X.
    return number.at(idNumberLength - 1) == QLatin1Char(checkCharacters[sum % 11]);
}
