/*
 * Encrypts and decrypts values through DPAPI and keeps the result as text that carries its own
 * mark. unprotect() goes by that mark: a value without it counts as stored in the clear and comes
 * back unchanged. Both directions answer an empty array when DPAPI refuses.
 */
#include "platform/windows/SecretStoreWindows.h"

#include <windows.h>

#include <dpapi.h>

namespace {

const QByteArray protectedMark = QByteArrayLiteral("vskd1:");

// Borrows the array's bytes without a copy, so the array must outlive the DPAPI call that reads
// the blob.
DATA_BLOB blobOf(const QByteArray &data)
{
    return { DWORD(data.size()), reinterpret_cast<BYTE *>(const_cast<char *>(data.constData())) };
}

// What DPAPI returned, freed as it asks.
QByteArray takeBlob(DATA_BLOB &blob)
{
    const QByteArray data(reinterpret_cast<const char *>(blob.pbData), int(blob.cbData));
    // After unprotect() this buffer holds the plain secret, so it is wiped before LocalFree
    // returns it to the heap.
    SecureZeroMemory(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
    return data;
}

} // namespace

QByteArray SecretStoreWindows::protect(const QByteArray &plain)
{
    DATA_BLOB in = blobOf(plain);
    DATA_BLOB out {};
    // No prompt ever: the client may run with nobody at the desk.
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return QByteArray();
    return protectedMark + takeBlob(out).toBase64();
}

QByteArray SecretStoreWindows::unprotect(const QByteArray &stored)
{
    if (!stored.startsWith(protectedMark))
        return stored;
    // Strict decoding: one bad character rejects the whole value instead of being skipped.
    const auto decoding = QByteArray::fromBase64Encoding(
        stored.mid(protectedMark.size()), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoding || decoding.decoded.isEmpty())
        return QByteArray();
    DATA_BLOB in = blobOf(decoding.decoded);
    DATA_BLOB out {};
    if (!CryptUnprotectData(
            &in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return QByteArray();
    return takeBlob(out);
}

SecretStore::KeyCheck SecretStoreWindows::prepareKey()
{
    return { KeyState::Ready, QString(), QString() };
}

std::unique_ptr<SecretStore> createSecretStore(const QString &)
{
    return std::make_unique<SecretStoreWindows>();
}
