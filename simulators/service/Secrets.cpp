/*
 * Draws tokens, ids and codes character by character or as one number from the system's random
 * generator, and hashes secrets with SHA-256.
 */
#include "simulators/service/Secrets.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

QByteArray Secrets::newToken()
{
    return newId(32).toLatin1();
}

QString Secrets::newId(int hexDigits)
{
    static const char digits[] = "0123456789ABCDEF";
    QString id;
    for (int i = 0; i < hexDigits; ++i)
        id.append(QLatin1Char(digits[QRandomGenerator::system()->bounded(16)]));
    return id;
}

QString Secrets::newSmsCode()
{
    // Padded with zeros to six digits: 42 becomes "000042".
    return QStringLiteral("%1").arg(
        QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
}

QString Secrets::newCode(int length)
{
    static const char alphabet[] = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";
    QString code;
    for (int i = 0; i < length; ++i)
        code.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(34)]));
    return code;
}

QByteArray Secrets::digest(const QByteArray &secret)
{
    return QCryptographicHash::hash(secret, QCryptographicHash::Sha256);
}
