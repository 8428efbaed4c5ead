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

    enum class KeyState {
        Ready,
        Unreadable, // the key file exists but cannot be read (permissions); left as it is
        NotWritable, // no key could be made
    };
    struct KeyCheck
    {
        KeyState state;
        QString keyFile;
        QString movedAside; // where a file that could not be a key went; empty if none did
    };

    // Makes sure protect() will find a key, before anything depends on it: creates a missing key;
    // moves a file that cannot be a key (wrong size, zeros, not a file) aside, kept, and makes a
    // new one. Tokens stored with a damaged key were lost with it, so a new key loses nothing.
    virtual KeyCheck prepareKey() = 0;
};

// The store of this platform, keeping its key in `keyDirectory` (created when missing). The
// default is the client's folder in the user's configuration location (~/.config/veskar), the
// same whichever program asks, so tools and tests read what the client stored.
std::unique_ptr<SecretStore> createSecretStore(const QString &keyDirectory = QString());

#endif // VESKAR_SECRETSTORE_H
