#ifndef VESKAR_SECRETS_H
#define VESKAR_SECRETS_H

#include <QByteArray>
#include <QString>

// Random identifiers and one-time secrets of the service, from the system's random source.
// Tokens and ids are upper-case hexadecimal, so they travel unencoded in the client's GET queries.
class Secrets
{
public:
    static QByteArray newToken(); // 32 hexadecimal digits
    static QString newId(int hexDigits);
    static QString newSmsCode(); // 6 decimal digits
    static QString newCode(int length); // upper-case letters and digits
    static QByteArray digest(const QByteArray &secret); // what the database keeps
};

#endif // VESKAR_SECRETS_H
