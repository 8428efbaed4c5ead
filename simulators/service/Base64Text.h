#ifndef VESKAR_BASE64TEXT_H
#define VESKAR_BASE64TEXT_H

#include <QByteArray>

#include <optional>

// Base64 as photos arrive in forms: the standard alphabet, CR and LF anywhere (customer photos
// are wrapped), "=" padding optional but only at the end. Decoded in one table-driven pass:
// every verification decodes two photos of a few hundred kilobytes.
class Base64Text
{
public:
    // The decoded bytes, or nothing when the text breaks a rule above.
    static std::optional<QByteArray> decode(const QByteArray &text);
};

#endif // VESKAR_BASE64TEXT_H
