#ifndef VESKAR_SECRETSTORELINUX_H
#define VESKAR_SECRETSTORELINUX_H

#include "platform/SecretStore.h"

#include <QString>

// AES-256-GCM with a random per-user key of 32 bytes in a file of mode 0600. A protected value
// is the mark "vskp1:" and the base64 of nonce (12 bytes), ciphertext and tag (16 bytes).
class SecretStoreLinux : public SecretStore
{
public:
    explicit SecretStoreLinux(const QString &keyDirectory);

    QByteArray protect(const QByteArray &plain) override;
    QByteArray unprotect(const QByteArray &stored) override;
    KeyCheck prepareKey() override;

private:
    enum class KeyFile { Missing, Good, Damaged, Unreadable };

    // The key, made ready first. Empty when no key can be read or made.
    QByteArray keyForProtect();
    QByteArray readKey() const;
    // With `key`, the key it holds when the answer is Good.
    KeyFile inspectKeyFile(QByteArray *key = nullptr) const;
    QString moveKeyAside() const;
    bool createKey() const;

    QString m_keyDirectory;
    QString m_keyPath;
};

#endif // VESKAR_SECRETSTORELINUX_H
