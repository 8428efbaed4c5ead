#ifndef VESKAR_QRACCOUNT_H
#define VESKAR_QRACCOUNT_H

#include <QString>

#include <optional>

// The café's account inside an account-opening QR text of the shape "TEXT,ACCOUNT-TEXT": the
// text between the only "," and the only "-" after it. Nothing for any other shape, so such a
// text is neither shown nor taken.
std::optional<QString> accountOfQrText(const QString &qrText);

#endif // VESKAR_QRACCOUNT_H
