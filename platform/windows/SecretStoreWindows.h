#ifndef VESKAR_SECRETSTOREWINDOWS_H
#define VESKAR_SECRETSTOREWINDOWS_H

#include "platform/SecretStore.h"

// DPAPI: the system protects the secret with the user's logon credentials, so no key file of
// ours exists and only this user on this computer can read it back. A protected value is the
// mark "vskd1:" and the base64 of DPAPI's blob.
class SecretStoreWindows : public SecretStore
{
public:
    QByteArray protect(const QByteArray &plain) override;
    QByteArray unprotect(const QByteArray &stored) override;
    // Always ready: the user's keys belong to the system.
    KeyCheck prepareKey() override;
};

#endif // VESKAR_SECRETSTOREWINDOWS_H
