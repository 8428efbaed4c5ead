#ifndef VESKAR_PERSONNAME_H
#define VESKAR_PERSONNAME_H

#include <QString>

// A customer's name as the service accepts it: 1 to 50 characters without control characters,
// not counting surrounding white space (names of minorities run long, with "·" inside).
class PersonName
{
public:
    static const int minLength = 1;
    static const int maxLength = 50;

    // Format characters (zero-width, direction overrides) count as control characters.
    static bool isValid(const QString &name);
};

#endif // VESKAR_PERSONNAME_H
