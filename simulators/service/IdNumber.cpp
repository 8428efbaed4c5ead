/*
 * Weighs 17 digits into a sum whose remainder by 11 picks the check character; validation
 * recomputes it and compares.
 */
#include "simulators/service/IdNumber.h"

namespace {

const int weights[17] = { 7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2 };
const char checkCharacters[] = "10X98765432";

} // namespace

QChar IdNumber::checkCharacter(const QString &first17)
{
    if (first17.size() != 17)
        return QChar();
    int sum = 0;
    for (int i = 0; i < 17; ++i) {
        const QChar c = first17[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QChar();
        sum += (c.unicode() - '0') * weights[i];
    }
    // "1" followed by sixteen zeros sums to 7, and index 7 of the table is '5'; a remainder of 2
    // gives 'X'.
    return QLatin1Char(checkCharacters[sum % 11]);
}

bool IdNumber::isValid(const QString &number)
{
    if (number.size() != 18)
        return false;
    const QChar expected = checkCharacter(number.left(17));
    return !expected.isNull() && number[17] == expected;
}
