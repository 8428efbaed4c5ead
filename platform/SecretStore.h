#ifndef VESKAR_SECRETSTORE_H
#define VESKAR_SECRETSTORE_H

#include <QByteArray>
#include <QString>

#include <memory>

// Protects a secret (the operator token) for the current user before it is written to a file.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // The protected, marked form of `plain`; empty when the secret cannot be protected (no key
    // can be read or created). Never falls back to the plain value.
    virtual QByteArray protect(const QByteArray &plain) = 0;

    // A value without the mark is from an earlier installation and is returned unchanged. A marked
    // value that does not decrypt (other user, damaged key or text) gives an empty result.
    virtual QByteArray unprotect(const QByteArray &stored) = 0;
};

// The store of this platform, keeping its key in `keyDirectory` (created when missing). The
// default is the client's folder in the user's configuration location (~/.config/veskar), the
// same whichever program asks, so tools and tests read what the client stored.
std::unique_ptr<SecretStore> createSecretStore(const QString &keyDirectory = QString());

#endif // VESKAR_SECRETSTORE_H
