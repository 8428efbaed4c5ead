/*
 * Finds the account by two splits, each of which must give exactly two parts.
 */
#include "mainwindow/QrAccount.h"

#include <QStringList>

std::optional<QString> accountOfQrText(const QString &qrText)
{
    const QStringList commaParts = qrText.split(QLatin1Char(','));
    if (commaParts.size() != 2)
        return std::nullopt;
    // Only the text after the comma is split: "a-x,b-c" gives "b", and "a,-c" an empty account.
    const QStringList hyphenParts = commaParts[1].split(QLatin1Char('-'));
    if (hyphenParts.size() != 2)
        return std::nullopt;
    return hyphenParts[0];
}
